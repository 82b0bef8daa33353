#pragma once

#include <QImage>
#include <QPoint>
#include <QRect>

class QWidget;

namespace vistrel {

// The primary screen in device pixels: the frozen picture, the selection and the grab all work
// in the screen's own pixels, one for one, whatever scaling Qt applies to widgets. This is the
// one place that converts between Qt's logical pixels and device pixels.

// The primary screen's size in device pixels.
QSize ScreenDeviceSize();

// The whole primary screen as it is now, in device pixels (32 bits, RGB32).
QImage GrabScreen();

// A part of the primary screen in device pixels; parts outside the screen are black.
QImage GrabScreenRect(const QRect& deviceRect);

// The device-pixel ratio of the primary screen.
qreal ScreenPixelRatio();

// A widget's point (logical, relative to the widget) as a device pixel of the screen.
QPoint WidgetToDevice(const QWidget* widget, const QPoint& logical);

// A rectangle in a widget's logical pixels as the screen's device pixels it covers.
QRect WidgetRectToDevice(const QWidget* widget, const QRect& logical);

}  // namespace vistrel
