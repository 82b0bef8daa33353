/*
 * Converts between Qt's logical pixels and the primary screen's device pixels, and grabs that
 * screen in device pixels. Every function goes through PrimaryScreen, so each one throws when
 * there is no screen.
 */
#include "platform/qt/screen.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPixmap>
#include <QScreen>
#include <QWidget>

#include <cmath>

#include "platform/exceptions.h"

namespace vistrel {

namespace {

QScreen* PrimaryScreen() {
    QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen) throw Exception("No screen to capture");
    return screen;
}

// Rounds to the nearest pixel, with halves going away from zero: 75 logical at ratio 1.25 is
// 93.75, which gives 94.
int ToDevice(qreal logical, qreal ratio) {
    return static_cast<int>(std::lround(logical * ratio));
}

}  // namespace

qreal ScreenPixelRatio() { return PrimaryScreen()->devicePixelRatio(); }

QSize ScreenDeviceSize() {
    QScreen* screen = PrimaryScreen();
    const qreal ratio = screen->devicePixelRatio();
    return QSize(ToDevice(screen->geometry().width(), ratio),
                 ToDevice(screen->geometry().height(), ratio));
}

QImage GrabScreen() {
    QImage image = PrimaryScreen()->grabWindow(0).toImage();
    // Resetting the ratio to 1 makes later drawing treat the grab's pixels one for one.
    image.setDevicePixelRatio(1);
    if (image.format() != QImage::Format_RGB32) image.convertTo(QImage::Format_RGB32);
    return image;
}

QImage GrabScreenRect(const QRect& deviceRect) {
    // Qt grabs in logical pixels; the whole screen cut in device pixels is exact at any scale.
    const QImage screen = GrabScreen();
    QImage part(deviceRect.size(), QImage::Format_RGB32);
    // Filling first leaves black wherever nothing is drawn over it.
    part.fill(Qt::black);
    QPainter painter(&part);
    painter.drawImage(QPoint(0, 0), screen, deviceRect);
    return part;
}

QPoint WidgetToDevice(const QWidget* widget, const QPoint& logical) {
    QScreen* screen = PrimaryScreen();
    const qreal ratio = screen->devicePixelRatio();
    const QPointF global = widget->mapToGlobal(QPointF(logical)) - screen->geometry().topLeft();
    return QPoint(ToDevice(global.x(), ratio), ToDevice(global.y(), ratio));
}

QRect WidgetRectToDevice(const QWidget* widget, const QRect& logical) {
    const QPoint topLeft = WidgetToDevice(widget, logical.topLeft());
    // Both corners are converted rather than the size scaled: x 3 with width 10 at ratio 1.5 gives
    // corners 5 and 20, so the width is 15.
    const QPoint end = WidgetToDevice(widget, logical.topLeft() + QPoint(logical.width(), logical.height()));
    return QRect(topLeft, QSize(end.x() - topLeft.x(), end.y() - topLeft.y()));
}

}  // namespace vistrel
