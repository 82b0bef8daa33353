// SPDX-License-Identifier: MIT
// desktop_pattern: a known pattern on the X root window for window tests.
#pragma once

// A known picture on the desktop behind the windows under test: the X root window's background
// becomes a pattern in which every pixel differs from its neighbours, so any shift shows.

#include <QGuiApplication>
#include <QImage>
#include <QScreen>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <stdexcept>

inline QRgb PatternPixel(int x, int y) {
    return qRgb((x * 7 + y) & 0xFF, (y * 5 + x / 3) & 0xFF, ((x >> 8) * 40 + (y >> 8) * 90 + (x ^ y)) & 0xFF);
}

inline QImage DesktopPattern(const QSize& size) {
    QImage image(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < size.width(); ++x) row[x] = PatternPixel(x, y);
    }
    return image;
}

// Sets the root window's background to the pattern for the whole screen and returns the pattern;
// or to a picture of the screen's size made by `make` (the benchmarks' realistic desktops).
inline QImage ShowDesktopPattern(QImage (*make)(const QSize&) = DesktopPattern) {
    Display* display = XOpenDisplay(nullptr);
    if (!display) throw std::runtime_error("no X display");
    const int screen = DefaultScreen(display);
    const Window root = RootWindow(display, screen);
    const QSize size(DisplayWidth(display, screen), DisplayHeight(display, screen));
    QImage pattern = make(size);
    if (pattern.size() != size) throw std::runtime_error("the picture is not the screen's size");
    XImage* image =
        XCreateImage(display, DefaultVisual(display, screen), 24, ZPixmap, 0, reinterpret_cast<char*>(pattern.bits()),
                     size.width(), size.height(), 32, static_cast<int>(pattern.bytesPerLine()));
    const Pixmap pixmap = XCreatePixmap(display, root, size.width(), size.height(), 24);
    XPutImage(display, pixmap, DefaultGC(display, screen), image, 0, 0, 0, 0, size.width(), size.height());
    image->data = nullptr;  // the QImage owns the pixels
    XDestroyImage(image);
    XSetWindowBackgroundPixmap(display, root, pixmap);
    XClearWindow(display, root);
    XFreePixmap(display, pixmap);
    // The pattern stays after this connection closes.
    XSetCloseDownMode(display, RetainPermanent);
    XCloseDisplay(display);
    return pattern;
}
