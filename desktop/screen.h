// SPDX-License-Identifier: MIT
// screen: the screen in device pixels, its grab, and TWindowMoveWatch.
#pragma once

#include <QAbstractNativeEventFilter>
#include <QImage>
#include <QPoint>
#include <QRect>

#include <cstdint>
#include <functional>

#include "base/exceptions.h"

class QWidget;

namespace vistrel {

// The desktop in device pixels: the frozen picture, the selection and the grab all work in the
// screen's own pixels, one for one, whatever scaling Qt applies to widgets. Device coordinates
// are those of the whole virtual desktop (every monitor), with the top left corner of the
// desktop at 0,0. This is the one place that converts between Qt's logical pixels and device
// pixels.

// A screen grab that failed; the message says why and what the user can do.
class EScreenGrabError : public Exception {
    using Exception::Exception;
};

// A picture of the whole desktop and where its pixels lie on the desktop. Under X11 they are the
// desktop's device pixels, one for one. In a Wayland session the portal gives the outputs' own
// pixels, which on a scaled output are more than XWayland's: the picture is then at one scale for
// the whole desktop, its pixels spread evenly over the desktop's device pixels.
struct TDesktopPicture {
    QImage Image;
    // The desktop's size in device pixels.
    QSize Desktop;

    // Whether the picture has other pixels than the desktop's (a scaled output).
    bool Scaled() const { return Image.size() != Desktop; }
    // The picture's pixels across one device pixel (its width's share; 1 under X11).
    qreal Scale() const;
    // The picture's pixels that a rectangle of the desktop covers. Each edge is placed alone and
    // rounded the same way, so that rectangles that meet on the desktop meet in the picture and
    // the whole desktop is the whole picture.
    QRect PictureRect(const QRect& deviceRect) const;
    // The picture's pixel at the centre of a device pixel.
    QPoint PicturePixel(const QPoint& device) const;
    // The picture's pixels that a rectangle of the desktop covers; black beyond the picture.
    QImage Part(const QRect& deviceRect) const;
};

// The whole desktop as it is now (32 bits, RGB32). In a Wayland session it comes through the
// desktop's screenshot portal, in the outputs' own pixels.
TDesktopPicture GrabScreen();

// A part of the desktop, in the picture's pixels as GrabScreen takes them; parts outside the
// desktop are black.
QImage GrabScreenRect(const QRect& deviceRect);

// The pixels that grabs have read from the X server so far: a grab of a part reads only that part.
std::uint64_t GrabPixelsRead();

// The desktop's size in device pixels now.
QSize DesktopSize();

// Makes the memory that Qt paints the widget's window into ready in one step where it is new, and
// returns where it lies: pass that back, and memory made ready before is left alone. On a virtual
// machine every first touch of a page costs tens of microseconds, and a 4K window has eight
// thousand of them.
const void* PrepareWindowMemory(QWidget* widget, const void* prepared);

// The device-pixel ratio of the primary screen.
qreal ScreenPixelRatio();

// A widget's point (logical, relative to the widget) as a device pixel of the desktop.
QPoint WidgetToDevice(const QWidget* widget, const QPoint& logical);

// A rectangle in a widget's logical pixels as the desktop's device pixels it covers.
QRect WidgetRectToDevice(const QWidget* widget, const QRect& logical);

// Calls back whenever the window system has moved or resized a top-level window or put a new
// frame around it. Qt reports a move the program asks for at once, before X has carried it out;
// only afterwards do the window's pixels lie where a paint computed from the screen puts them.
// A new frame need not move the window at all, and then Qt reports nothing.
class TWindowMoveWatch : public QAbstractNativeEventFilter {
public:
    TWindowMoveWatch(const QWidget* window, std::function<void()> moved);
    ~TWindowMoveWatch() override;
    TWindowMoveWatch(const TWindowMoveWatch&) = delete;
    TWindowMoveWatch& operator=(const TWindowMoveWatch&) = delete;

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

private:
    const QWidget* FWindow;
    std::function<void()> FMoved;
    std::uint32_t FFrameExtents;
};

}  // namespace vistrel
