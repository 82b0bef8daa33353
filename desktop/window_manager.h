// SPDX-License-Identifier: MIT
// window_manager: hiding, showing and decorating windows under X.
#pragma once

#include <cstdint>
#include <functional>

#include <QMargins>

class QWidget;

namespace vistrel {

// What the program asks of the X window manager for its top-level windows. Away from X (no xcb
// connection) each falls back to plain Qt.

// Hides a top-level window and calls `hidden` once it is off the screen: X has unmapped it and the
// window manager has taken its frame away (or has had time enough). Window managers keep part of
// a window that is moved off the screen in sight, so hiding is the only sure way. The program goes
// on answering meanwhile; nothing is called if the window goes first.
void HideFromScreen(QWidget* window, std::function<void()> hidden);

// Asks the Wayland compositor to draw a top-level window fully transparent, or as usual again.
// The window stays mapped and keeps the focus, so a picture of the screen taken meanwhile shows
// what lies under it, and the keys typed meanwhile still reach it. Only sway can be asked;
// false where the compositor did not do it.
bool SetWindowTransparent(QWidget* window, bool transparent);

// Shows a top-level window and asks the window manager to give it the focus as a pager does,
// which window managers honour (a window mapped anew is not given the focus by all of them);
// `shown` is called once the window has the focus, or the window manager has had time enough.
// The program goes on answering meanwhile: a window manager may wait for its answer before it
// hands the focus over.
void ShowActivated(QWidget* window, std::function<void()> shown);

// Asks the window manager for the caption buttons and commands that the window's Qt flags give
// (minimise, maximise, close; a caption at all), in every way window managers honour: Motif hints
// for decorations and functions, and _NET_WM_ALLOWED_ACTIONS. Asked again each time the window
// is shown, as Qt writes Motif hints of its own whenever it creates the native window anew.
void KeepWindowHints(QWidget* window);

// Whether a pointer button is held down now, wherever the pointer is: while the user drags a
// window, the window manager has the pointer's events.
bool PointerButtonDown();

// The frame that the window manager has put around a top-level window, in Qt's pixels, as X has
// it now. Qt's own figure is refreshed only when the window is configured and so may lag behind
// a window manager that frames the window anew.
QMargins WindowFrame(const QWidget* window);

// The X atom of a property name; none where the program is no X client.
std::uint32_t X11Atom(const char* name);

}  // namespace vistrel
