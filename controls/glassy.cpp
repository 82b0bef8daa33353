#include "controls/glassy.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QThread>
#include <QTimer>
#include <QWindow>

#include "desktop/screen.h"
#include "desktop/window_manager.h"

namespace vistrel {

namespace {

constexpr THoundred MaxTransparency = 100;
// Time for the windows under the hidden host to repaint before the screen is grabbed.
constexpr int HideSettleMs = 100;
// Longer than Qt waits before it believes a window lost the focus.
constexpr int OwnActivationCheckMs = 1000;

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
    repaint();
}

void TGlassy::Loaded() {
    FLoaded = true;
    TakeSnapshot();
}

void TGlassy::TakeSnapshot() {
    FSnapshotArmed = false;
    // The picture is fresh, whether the activation that follows arrives before or after the
    // first paint; the deactivation that hiding causes is ours as well.
    ExpectHostActivation();
    // Our own window must not be in the picture; one that was never shown needs no wait.
    const bool hostShown = FHostForm->isVisible() && !FHostForm->isMinimized();
    if (hostShown) {
        HideFromScreen(FHostForm);
        QThread::msleep(HideSettleMs);
    }
    QString failure;
    try {
        FSnapshot = GrabScreen();
        Tint();
    } catch (const EScreenGrabError& error) {
        // The picture before stays: the user sees why in the message, not a black window.
        failure = QString::fromUtf8(error.what());
    }
    if (hostShown) ShowActivated(FHostForm);
    if (failure.isEmpty())
        emit SnapshotTaken();
    else
        emit SnapshotFailed(failure);
}

void TGlassy::ExpectHostActivation() { FOwnActivationPending = true; }

void TGlassy::Tint() {
    if (FTransparency == MaxTransparency) return;  // every pixel would stay as it is
    const TRGB tint = ColorToRGB(FTranspColor);
    for (int y = 0; y < FSnapshot.height(); ++y) {
        std::uint8_t* pixel = FSnapshot.scanLine(y);
        for (int x = 0; x < FSnapshot.width(); ++x, pixel += 4) {
            // RGB32 is blue, green, red, unused in memory.
            pixel[2] = Blend(tint.Red, pixel[2], FTransparency);
            pixel[1] = Blend(tint.Green, pixel[1], FTransparency);
            pixel[0] = Blend(tint.Blue, pixel[0], FTransparency);
        }
    }
}

void TGlassy::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    // Each logical pixel of the control shows the screen's device pixels under it.
    const QRect area = event->rect();
    const QRect source = WidgetRectToDevice(this, area);
    painter.fillRect(area, Qt::black);
    painter.drawImage(QRectF(area), FSnapshot, QRectF(source));
    FSnapshotArmed = true;
}

void TGlassy::mousePressEvent(QMouseEvent* event) {
    if (FMoveable && event->button() == Qt::LeftButton) DragHost();
    QWidget::mousePressEvent(event);
}

void TGlassy::DragHost() {
    if (QWindow* window = FHostForm->windowHandle()) window->startSystemMove();
}

bool TGlassy::eventFilter(QObject* watched, QEvent* event) {
    if (watched == FHostForm) {
        switch (event->type()) {
        case QEvent::Move: repaint(); break;
        case QEvent::Show:
            // A window manager that hands the activation back at once leaves Qt thinking the host
            // never lost it, and then no activation comes to end the wait.
            if (FOwnActivationPending)
                QTimer::singleShot(OwnActivationCheckMs, this, [this] {
                    // A modal message over the host returns the activation when it closes.
                    if (FHostForm->isActiveWindow() && !QApplication::activeModalWidget())
                        FOwnActivationPending = false;
                });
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
