// SPDX-License-Identifier: MIT
// gui_support: what the window tests share - modal runs, typing, mouse, peers, window places, picture differences.
#pragma once

#include <QApplication>
#include <QDir>
#include <QGroupBox>
#include <QGuiApplication>
#include <QImage>
#include <QMouseEvent>
#include <QProcess>
#include <QRect>
#include <QScreen>
#include <QString>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrl>
#include <QWidget>
#include <QtTest>

#include <cstdlib>
#include <functional>
#include <memory>
#include <utility>

#include <xcb/xcb.h>

// Catches what a link hands to the desktop instead of starting a mail program or a browser.
class UrlCatcher : public QObject {
    Q_OBJECT

public:
    QList<QUrl> Opened;

public slots:
    void Open(const QUrl& url) { Opened.append(url); }
};

// Runs the dialog modally; `whileOpen` runs once it is up and active. Returns exec()'s result, or
// -1 when the dialog was still open a few seconds later (then its first button closes it).
template <typename Dialog>
int RunModal(Dialog& dialog, const std::function<void()>& whileOpen) {
    bool stuck = false;
    QTimer::singleShot(0, &dialog, [&] {
        if (!QTest::qWaitForWindowActive(&dialog)) qWarning("the dialog did not become active");
        whileOpen();
        if (!QTest::qWaitFor([&] { return !dialog.isVisible(); }, 3000)) {
            stuck = true;
            dialog.BitBtn1->click();
        }
    });
    const int result = dialog.exec();
    return stuck ? -1 : result;
}

// Replaces an edit's text as a user does: focus, select all, then type (or delete for nothing).
template <typename Edit>
void TypeInto(Edit* edit, const QString& text) {
    edit->setFocus(Qt::MouseFocusReason);
    edit->selectAll();
    if (text.isEmpty()) {
        QTest::keyClick(edit, Qt::Key_Backspace);
    } else {
        QTest::keyClicks(edit, text);
    }
}

// Names a loop's row in the log when a check within it fails, as SCOPED_TRACE does for GoogleTest:
// QtTest's checks leave the test function at the first failure.
class TRowTrace {
public:
    explicit TRowTrace(QString row) : FRow(std::move(row)) {}
    ~TRowTrace() {
        if (QTest::currentTestFailed()) qWarning("in row: %s", qPrintable(FRow));
    }
    TRowTrace(const TRowTrace&) = delete;
    TRowTrace& operator=(const TRowTrace&) = delete;

private:
    QString FRow;
};

// A screenshot's path in the build's test-output folder, where a person looks at it.
inline QString ScreenshotPath(const QString& name) {
    const QString folder = QStringLiteral(VISTREL_TEST_OUTPUT);
    QDir().mkpath(folder);
    return folder + QLatin1Char('/') + name;
}

inline void SendMouse(QWidget* widget, QEvent::Type type, Qt::MouseButton button, QPoint pos) {
    const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button);
    QMouseEvent event(type, QPointF(pos), widget->mapToGlobal(QPointF(pos)), button, held, Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
}

// Where two pictures differ: how many pixels, their bounding box and the first of them; empty
// when they agree.
inline QString Difference(const QImage& have, const QImage& want) {
    if (have.size() != want.size())
        return QString("size %1x%2, want %3x%4")
            .arg(have.width())
            .arg(have.height())
            .arg(want.width())
            .arg(want.height());
    QRect box;
    qsizetype count = 0;
    QString first;
    for (int y = 0; y < have.height(); ++y)
        for (int x = 0; x < have.width(); ++x) {
            const QRgb pixel = have.pixel(x, y) & 0xFFFFFF, wanted = want.pixel(x, y) & 0xFFFFFF;
            if (pixel == wanted) continue;
            if (count++ == 0)
                first = QString("at %1,%2 %3, want %4").arg(x).arg(y).arg(pixel, 6, 16).arg(wanted, 6, 16);
            box |= QRect(x, y, 1, 1);
        }
    if (count == 0) return {};
    return QString("%1 pixels differ in x %2-%3, y %4-%5; first %6")
        .arg(count)
        .arg(box.left())
        .arg(box.right())
        .arg(box.top())
        .arg(box.bottom())
        .arg(first);
}

// Runs another program to its end; empty when it succeeded, else its error output or "timeout".
inline QString RunPeer(const QString& program, const QStringList& arguments, QByteArray* output = nullptr) {
    QProcess process;
    process.start(program, arguments);
    // Our event loop must run: the clipboard's owner may be this process.
    if (!QTest::qWaitFor([&] { return process.state() == QProcess::NotRunning; }, 10000)) return "timeout";
    if (output) *output = process.readAllStandardOutput();
    return process.exitCode() == 0 ? QString() : QString::fromUtf8(process.readAllStandardError());
}

// Where a shown window lies on the screen as X has it, asked of the X server itself: Qt learns
// the frame's size from the window manager only some time after the window appears, and may
// report a frame of the client's size until then.
struct TPlacement {
    QRect Frame;   // the window manager's frame around the window
    QRect Client;  // the window's own area
};

template <typename Reply>
using TXcbReply = std::unique_ptr<Reply, decltype(&std::free)>;

inline TPlacement PlacementOf(const QWidget& window) {
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (!x11 || !window.internalWinId()) return {};
    xcb_connection_t* connection = x11->connection();
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
    const auto client = static_cast<xcb_window_t>(window.internalWinId());

    // The frame is the client's ancestor just below the root; without a window manager, the client.
    xcb_window_t frame = client;
    for (;;) {
        const TXcbReply<xcb_query_tree_reply_t> tree(
            xcb_query_tree_reply(connection, xcb_query_tree(connection, frame), nullptr), &std::free);
        if (!tree || tree->parent == root || tree->parent == XCB_WINDOW_NONE) break;
        frame = tree->parent;
    }
    const auto rootRect = [&](xcb_window_t w) {
        const TXcbReply<xcb_get_geometry_reply_t> geometry(
            xcb_get_geometry_reply(connection, xcb_get_geometry(connection, w), nullptr), &std::free);
        const TXcbReply<xcb_translate_coordinates_reply_t> origin(
            xcb_translate_coordinates_reply(connection, xcb_translate_coordinates(connection, w, root, 0, 0), nullptr),
            &std::free);
        if (!geometry || !origin) return QRect();
        return QRect(origin->dst_x, origin->dst_y, geometry->width, geometry->height);
    };
    return {rootRect(frame), rootRect(client)};
}

// How far the window's own area lies from the centre of its screen.
inline QPoint OffCentre(const QWidget& window, const TPlacement& placement) {
    const QScreen* screen = window.screen() ? window.screen() : QGuiApplication::primaryScreen();
    return placement.Client.center() - screen->geometry().center();
}

// The group box drawn alone, without its controls.
inline QImage BoxAlone(QGroupBox* box) {
    QImage image(box->size(), QImage::Format_RGB32);
    image.fill(box->palette().color(QPalette::Window));
    box->render(&image, QPoint(), QRegion(), QWidget::DrawWindowBackground);
    return image;
}

// The first row, from the top, in which nearly every pixel differs from the background: the
// frame's top edge. -1 when there is none.
inline int FrameTopRow(const QImage& image, QColor background) {
    for (int y = 0; y < image.height(); ++y) {
        int marked = 0;
        for (int x = 0; x < image.width(); ++x) marked += qAbs(qGray(image.pixel(x, y)) - qGray(background.rgb())) > 8;
        if (marked > image.width() * 8 / 10) return y;
    }
    return -1;
}

// Where the caption's dark text lies.
inline QRect CaptionInk(const QImage& image) {
    QRect ink;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qGray(image.pixel(x, y)) < 100) ink |= QRect(x, y, 1, 1);
    return ink;
}

// The caption lies inside the frame, and every control inside the box's contents rectangle,
// below the caption.
inline void CheckGroupBox(QGroupBox* box) {
    const QImage alone = BoxAlone(box);
    const QRect caption = CaptionInk(alone);
    QVERIFY2(!caption.isEmpty(), qPrintable(box->objectName()));
    const int frameTop = FrameTopRow(alone, box->palette().color(QPalette::Window));
    QVERIFY2(frameTop >= 0 && frameTop < caption.top(), qPrintable(QStringLiteral("%1: frame at %2, caption from %3")
                                                                       .arg(box->objectName())
                                                                       .arg(frameTop)
                                                                       .arg(caption.top())));
    for (const QWidget* control : box->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (control->isHidden()) continue;
        const QString where = QStringLiteral("%1 %2,%3 %4x%5 in %6, inside %7,%8 %9x%10, caption to %11")
                                  .arg(control->objectName())
                                  .arg(control->x())
                                  .arg(control->y())
                                  .arg(control->width())
                                  .arg(control->height())
                                  .arg(box->objectName())
                                  .arg(box->contentsRect().x())
                                  .arg(box->contentsRect().y())
                                  .arg(box->contentsRect().width())
                                  .arg(box->contentsRect().height())
                                  .arg(caption.bottom());
        QVERIFY2(box->contentsRect().contains(control->geometry()), qPrintable(where));
        QVERIFY2(control->y() > caption.bottom(), qPrintable(where));
    }
}

// Every window test remembers its settings in a fresh folder of its own, never the user's: set
// before main, ahead of the first look at the settings.
class PrivateConfigFolder {
public:
    PrivateConfigFolder() { qputenv("XDG_CONFIG_HOME", FFolder.path().toLocal8Bit()); }
    QString Path() const { return FFolder.path(); }

private:
    QTemporaryDir FFolder;
};

inline const PrivateConfigFolder TestConfigFolder;
