// SPDX-License-Identifier: MIT
#include "controls/glassy.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>
#include <QWindow>

#include <cmath>

#include "desktop/screen.h"
#include "desktop/session.h"
#include "desktop/window_manager.h"

namespace vistrel {

namespace {

constexpr THoundred MaxTransparency = 100;
// Time for the windows under the hidden host to repaint before the screen is grabbed.
constexpr int HideSettleMs = 100;

int ToDevice(int logical, qreal ratio) { return static_cast<int>(std::lround(logical * ratio)); }

std::uint8_t Blend(std::uint8_t tint, std::uint8_t pixel, unsigned transparency) {
    return static_cast<std::uint8_t>((tint * (MaxTransparency - transparency) + pixel * transparency) /
                                     MaxTransparency);
}

}  // namespace

TGlassy::TGlassy(QWidget* hostForm, QWidget* parent) : QWidget(parent ? parent : hostForm), FHostForm(hostForm) {
    FHostForm->installEventFilter(this);
    FMoveWatch = std::make_unique<TWindowMoveWatch>(FHostForm, [this] { update(); });
}

TGlassy::~TGlassy() { FHostForm->removeEventFilter(this); }

void TGlassy::SetTranspColor(TColor value) {
    if (value == FTranspColor) return;
    FTranspColor = value;
    PropertyChanged();
}

void TGlassy::SetTransparency(THoundred value) {
    if (value > MaxTransparency) value = MaxTransparency;
    if (value == FTransparency) return;
    FTransparency = value;
    PropertyChanged();
}

void TGlassy::PropertyChanged() {
    if (!FLoaded) return;
    TakeSnapshot();
}

void TGlassy::Loaded() {
    FLoaded = true;
    TakeSnapshot();
}

void TGlassy::TakeSnapshot() {
    if (FHostAway) return;  // one is under way
    FSnapshotArmed = false;
    // Our own window must not be in the picture; one that was never shown needs no wait. A window
    // coming back from the task bar is mapped before Qt learns it is no longer minimised.
    if (!FHostForm->isVisible()) {
        Grab();
        SnapshotDone();
    } else if (IsWaylandSession() && SetWindowTransparent(FHostForm, true)) {
        LookThroughHost();
    } else {
        TakeHostAway(
            HideSettleMs, [this] { Grab(); }, [this] { SnapshotDone(); });
    }
}

// The compositor draws the host transparent: it stays where it is, with the focus.
void TGlassy::LookThroughHost() {
    FHostAway = true;
    FHostHidden = true;
    HoldKeys();
    QTimer::singleShot(HideSettleMs, this, [this] {
        Grab();
        SetWindowTransparent(FHostForm, false);
        FHostHidden = false;
        HostBack([this] { SnapshotDone(); });
    });
}

void TGlassy::Grab() {
    FFailure.clear();
    try {
        FSnapshot = GrabScreen();
        Tint();
    } catch (const EScreenGrabError& error) {
        // The picture before stays: the user sees why in the message, not a black window.
        FFailure = QString::fromUtf8(error.what());
        return;
    }
    update();
}

void TGlassy::SnapshotDone() {
    if (FFailure.isEmpty())
        emit SnapshotTaken();
    else
        emit SnapshotFailed(FFailure);
}

void TGlassy::TakeHostAway(int settleMs, std::function<void()> whileAway, std::function<void()> whenBack) {
    // One at a time: the window manager must be done with the window before it takes it again.
    if (FHostAway) {
        FWaitingAway.push_back({settleMs, std::move(whileAway), std::move(whenBack)});
        return;
    }
    FHostAway = true;
    FHostHidden = true;
    HoldKeys();
    HideFromScreen(
        FHostForm, [this, settleMs, whileAway = std::move(whileAway), whenBack = std::move(whenBack)]() mutable {
            // Time for the windows under the host to repaint.
            QTimer::singleShot(
                settleMs, this, [this, whileAway = std::move(whileAway), whenBack = std::move(whenBack)]() mutable {
                    whileAway();
                    FHostHidden = false;
                    ShowActivated(FHostForm, [this, whenBack = std::move(whenBack)] { HostBack(whenBack); });
                });
        });
}

void TGlassy::HostBack(const std::function<void()>& whenBack) {
    FHostAway = false;
    if (whenBack) whenBack();
    HandHeldKeysOver();
    if (FWaitingAway.empty()) return;
    TAway next = std::move(FWaitingAway.front());
    FWaitingAway.pop_front();
    TakeHostAway(next.SettleMs, std::move(next.WhileAway), std::move(next.WhenBack));
}

void TGlassy::HoldKeys() { qApp->installEventFilter(this); }

void TGlassy::HandHeldKeysOver() {
    qApp->removeEventFilter(this);
    const std::vector<THeldKey> held = std::move(FHeldKeys);
    FHeldKeys.clear();
    for (const THeldKey& key : held) {
        QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : FHostForm;
        // Made anew, not spontaneous: the application tries the window's shortcuts first, as for
        // a key from the keyboard.
        QKeyEvent event(key.Type, key.Key, key.Modifiers, key.Text, key.AutoRepeat);
        QApplication::sendEvent(target, &event);
    }
}

// While the host is away a key would act on the picture on its way out: it waits for the new one.
bool TGlassy::HoldKey(QObject* receiver, QEvent* event) {
    auto* widget = qobject_cast<QWidget*>(receiver);
    if (!widget || widget->window() != FHostForm) return false;
    if (event->type() == QEvent::ShortcutOverride) {
        // Taken by the receiver: no shortcut fires, and the key itself comes here next.
        event->accept();
        return true;
    }
    const auto* key = static_cast<const QKeyEvent*>(event);
    FHeldKeys.push_back({key->type(), key->key(), key->modifiers(), key->text(), key->isAutoRepeat()});
    return true;
}

void TGlassy::ExpectHostActivation() { FOwnActivationPending = true; }

void TGlassy::Tint() {
    if (FTransparency == MaxTransparency) return;  // every pixel would stay as it is
    const TRGB tint = ColorToRGB(FTranspColor);
    QImage& image = FSnapshot.Image;
    for (int y = 0; y < image.height(); ++y) {
        std::uint8_t* pixel = image.scanLine(y);
        for (int x = 0; x < image.width(); ++x, pixel += 4) {
            // RGB32 is blue, green, red, unused in memory.
            pixel[2] = Blend(tint.Red, pixel[2], FTransparency);
            pixel[1] = Blend(tint.Green, pixel[1], FTransparency);
            pixel[0] = Blend(tint.Blue, pixel[0], FTransparency);
        }
    }
}

void TGlassy::paintEvent(QPaintEvent* event) {
    FPreparedMemory = PrepareWindowMemory(this, FPreparedMemory);
    QPainter painter(this);
    // Where the parts lie on the desktop, from one look-up for all: each asks the X server.
    const QRect bounds = event->rect();
    const QRect device = WidgetRectToDevice(this, bounds);
    const qreal ratio = devicePixelRatioF();
    // Part by part, each clipped to itself, which Qt copies row by row. The selection's old and new
    // edges are thin strips around its whole box: as one clip, Qt blends them through its threads.
    for (const QRect& area : event->region()) {
        const QPoint offset = area.topLeft() - bounds.topLeft();
        const QRect part(device.topLeft() + QPoint(ToDevice(offset.x(), ratio), ToDevice(offset.y(), ratio)),
                         QSize(ToDevice(area.width(), ratio), ToDevice(area.height(), ratio)));
        painter.setClipRect(area);
        PaintPicture(painter, area, FSnapshot.PictureRect(area == bounds ? device : part));
    }
    emit Painted();
}

void TGlassy::PaintPicture(QPainter& painter, const QRect& area, const QRect& source) const {
    // Each logical pixel of the control shows the screen's device pixels under it.
    // Black only where the picture does not reach: at 4K a needless fill costs as much as the picture.
    if (!FSnapshot.Image.rect().contains(source)) painter.fillRect(area, Qt::black);
    painter.drawImage(QRectF(area), FSnapshot.Image, QRectF(source));
}

void TGlassy::mousePressEvent(QMouseEvent* event) {
    if (FMoveable && event->button() == Qt::LeftButton) DragHost();
    QWidget::mousePressEvent(event);
}

void TGlassy::DragHost() {
    if (QWindow* window = FHostForm->windowHandle()) window->startSystemMove();
}

bool TGlassy::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::ShortcutOverride:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
        if (FHostAway && HoldKey(watched, event)) return true;
        break;
    default: break;
    }
    if (watched == FHostForm) {
        switch (event->type()) {
        case QEvent::Move: repaint(); break;
        case QEvent::WindowDeactivate:
            // The user went to another window, or a dialog of ours came up over the host.
            if (!HostActivationExpected()) FSnapshotArmed = true;
            break;
        case QEvent::WindowActivate:
            if (FOwnActivationPending)
                FOwnActivationPending = false;
            else if (FSnapshotArmed && FLoaded)
                TakeSnapshot();
            break;
        case QEvent::MouseButtonPress:
            if (FMoveable && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) DragHost();
            break;
        default: break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

}  // namespace vistrel
