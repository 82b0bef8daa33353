#include "desktop/screen.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QPainter>
#include <QPixmap>
#include <QScreen>
#include <QWidget>

#include <cmath>
#include <memory>
#include <optional>

#include <xcb/xcb.h>

#include "base/exceptions.h"
#include "desktop/window_manager.h"

namespace vistrel {

namespace {

QScreen* PrimaryScreen() {
    QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen) throw Exception("No screen to capture");
    return screen;
}

int ToDevice(qreal logical, qreal ratio) { return static_cast<int>(std::lround(logical * ratio)); }

// Where X has put a window's client area, in device pixels. Qt's logical position of a window is
// rounded when the scale does not divide the frame's size; X knows the exact pixel.
std::optional<QPoint> NativeOrigin(const QWidget* window) {
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (!x11 || !window->internalWinId()) return std::nullopt;
    xcb_connection_t* connection = x11->connection();
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
    const auto cookie =
        xcb_translate_coordinates(connection, static_cast<xcb_window_t>(window->internalWinId()), root, 0, 0);
    const std::unique_ptr<xcb_translate_coordinates_reply_t, decltype(&std::free)> reply(
        xcb_translate_coordinates_reply(connection, cookie, nullptr), &std::free);
    if (!reply) return std::nullopt;
    return QPoint(reply->dst_x, reply->dst_y);
}

}  // namespace

qreal ScreenPixelRatio() { return PrimaryScreen()->devicePixelRatio(); }

QImage GrabScreen() {
    QImage image = PrimaryScreen()->grabWindow(0).toImage();
    image.setDevicePixelRatio(1);
    if (image.format() != QImage::Format_RGB32) image.convertTo(QImage::Format_RGB32);
    return image;
}

QImage GrabScreenRect(const QRect& deviceRect) {
    // Qt grabs in logical pixels; the whole screen cut in device pixels is exact at any scale.
    const QImage screen = GrabScreen();
    QImage part(deviceRect.size(), QImage::Format_RGB32);
    part.fill(Qt::black);
    QPainter painter(&part);
    painter.drawImage(QPoint(0, 0), screen, deviceRect);
    return part;
}

QPoint WidgetToDevice(const QWidget* widget, const QPoint& logical) {
    QScreen* screen = PrimaryScreen();
    const qreal ratio = screen->devicePixelRatio();
    const QPoint screenOrigin(ToDevice(screen->geometry().x(), ratio), ToDevice(screen->geometry().y(), ratio));
    const QWidget* window = widget->window();
    if (const std::optional<QPoint> origin = NativeOrigin(window)) {
        // Inside its window a widget lies at whole logical pixels, exact at any scale.
        const QPointF inWindow = widget->mapTo(window, QPointF(logical));
        return *origin - screenOrigin + QPoint(ToDevice(inWindow.x(), ratio), ToDevice(inWindow.y(), ratio));
    }
    const QPointF global = widget->mapToGlobal(QPointF(logical));
    return QPoint(ToDevice(global.x(), ratio), ToDevice(global.y(), ratio)) - screenOrigin;
}

QRect WidgetRectToDevice(const QWidget* widget, const QRect& logical) {
    const QPoint topLeft = WidgetToDevice(widget, logical.topLeft());
    const QPoint end = WidgetToDevice(widget, logical.topLeft() + QPoint(logical.width(), logical.height()));
    return QRect(topLeft, QSize(end.x() - topLeft.x(), end.y() - topLeft.y()));
}

TWindowMoveWatch::TWindowMoveWatch(const QWidget* window, std::function<void()> moved)
    : FWindow(window),
      FMoved(std::move(moved)),
      FFrameExtents(X11Atom("_NET_FRAME_EXTENTS")) {
    QCoreApplication::instance()->installNativeEventFilter(this);
}

TWindowMoveWatch::~TWindowMoveWatch() { QCoreApplication::instance()->removeNativeEventFilter(this); }

bool TWindowMoveWatch::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) {
    if (eventType != "xcb_generic_event_t" || !FWindow->internalWinId()) return false;
    const auto window = static_cast<xcb_window_t>(FWindow->internalWinId());
    // The window manager's own notices of a move are sent events, with the high bit set.
    switch (static_cast<const xcb_generic_event_t*>(message)->response_type & ~0x80) {
    case XCB_CONFIGURE_NOTIFY:
        if (static_cast<const xcb_configure_notify_event_t*>(message)->window == window) FMoved();
        break;
    case XCB_REPARENT_NOTIFY:
        if (static_cast<const xcb_reparent_notify_event_t*>(message)->window == window) FMoved();
        break;
    case XCB_PROPERTY_NOTIFY: {
        const auto* property = static_cast<const xcb_property_notify_event_t*>(message);
        if (property->window == window && property->atom == FFrameExtents) FMoved();
        break;
    }
    default: break;
    }
    return false;
}

}  // namespace vistrel
