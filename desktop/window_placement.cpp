// SPDX-License-Identifier: MIT
#include "desktop/window_placement.h"

#include <QWidget>

#include <cstdlib>

#include "desktop/screen.h"
#include "desktop/window_manager.h"

namespace vistrel {

namespace {

// Attempts to get the window's place back from a window manager that changed it.
constexpr int MaxRefits = 3;
// How long after the window is framed or shown the window manager's placement is corrected.
constexpr int KeepGeometryMs = 2000;
// A window is mapped this many pixels narrower and shorter than it keeps, or while its frame is
// not known at its size divided by this: no window manager takes such a size for the screen's.
constexpr int MappedShortfall = 1;
constexpr int MappedSizeDivisor = 2;
// How long the window lies still after a move before it is fitted to the monitor it is on.
constexpr int MoveRestMs = 250;

// While the window manager resizes its frame after the window, the frame may for a moment be
// smaller than the window; its next notice tells the frame it settles on.
bool FrameSettled(const QMargins& frame) {
    return frame.left() >= 0 && frame.top() >= 0 && frame.right() >= 0 && frame.bottom() >= 0;
}

}  // namespace

TWindowPlacement::TWindowPlacement(QWidget* window, std::function<bool()> hidden,
                                   std::function<void(int dx, int dy)> frameMoved)
    : QObject(window),
      FWindow(window),
      FHidden(std::move(hidden)),
      FFrameMoved(std::move(frameMoved)) {
    FMoveWatch = std::make_unique<TWindowMoveWatch>(window, [this] { FrameChanged(); });
    FRestTimer.setSingleShot(true);
    FRestTimer.setInterval(MoveRestMs);
    connect(&FRestTimer, &QTimer::timeout, this, &TWindowPlacement::WindowRested);
}

TWindowPlacement::~TWindowPlacement() = default;

void TWindowPlacement::SetMonitor(QScreen* monitor) {
    FMonitor = monitor;
    FWindow->setScreen(monitor);
}

// The window with its frame covers its monitor exactly. The frame's size is known only once the
// window manager has framed the window: a new frame fits again. The frame is taken from X: Qt's
// figure may still be that of the frame before. While the window manager frames the window, Qt
// may for a moment see it where the new frame started, even on another monitor: the monitor is
// the one the window was given or last moved to.
void TWindowPlacement::FitToScreen() {
    const QMargins before = FFrame;
    if (const QMargins frame = WindowFrame(FWindow); FrameSettled(frame)) FFrame = frame;
    // The client area moves with the frame's near edges.
    FFrameMoved(before.left() - FFrame.left(), before.top() - FFrame.top());
    FFrameRatio = FWindow->devicePixelRatioF();
    const QScreen* monitor = FMonitor ? FMonitor.data() : FWindow->screen();
    const QRect fitted = monitor->geometry() - FFrame;
    // Already there: no notice will come to end the watch.
    if (FWindow->isVisible() && FWindow->geometry() == fitted) {
        FKeepPending = false;
        return;
    }
    KeepGeometry(fitted);
    FWindow->setGeometry(fitted);
}

void TWindowPlacement::FrameChanged() {
    // Off the screen the window has no frame, or one in the making: it is fitted once it is shown.
    if (FHidden()) return;
    FRestTimer.start();
    const QMargins frame = WindowFrame(FWindow);
    if (!FrameSettled(frame)) return;
    // On a monitor of another scale the same frame has other logical margins: that is a move.
    if (FWindow->devicePixelRatioF() != FFrameRatio) {
        FFrame = frame;
        FFrameRatio = FWindow->devicePixelRatioF();
    }
    if (frame != FFrame) return FitToScreen();
    // Qt learns the new geometry only after this notice.
    QMetaObject::invokeMethod(this, &TWindowPlacement::RestoreKeptGeometry, Qt::QueuedConnection);
}

void TWindowPlacement::KeepGeometry(const QRect& geometry) {
    FKeptGeometry = geometry;
    FKeptScreen = FWindow->screen();
    FRefits = 0;
    FKeepPending = true;
    FKeepClock.start();
}

// Some window managers, on a busy machine, put back the geometry from before the frame, or place
// a window shown again elsewhere, right after they frame or map it. Until the window is where the
// program put it, and for a short while only, it goes back there; after that it is the user's to
// move. A window manager that refuses the geometry gets a few attempts, not a loop.
void TWindowPlacement::RestoreKeptGeometry() {
    if (!FKeepPending || !FWindow->isVisible() || FWindow->isMinimized()) return;
    if (!MisplacedByWindowManager() || FRefits >= MaxRefits || FKeepClock.elapsed() > KeepGeometryMs) {
        FKeepPending = false;
        return;
    }
    ++FRefits;
    FWindow->setGeometry(FKeptGeometry);
}

// A size other than the program's, or a place off by no more than a frame, on the same monitor: a
// move by the user or the program goes further, or to another monitor (whose scale may differ).
bool TWindowPlacement::MisplacedByWindowManager() const {
    const QRect geometry = FWindow->geometry();
    if (geometry == FKeptGeometry || FWindow->screen() != FKeptScreen) return false;
    if (geometry.size() != FKeptGeometry.size()) return true;
    const QPoint shift = geometry.topLeft() - FKeptGeometry.topLeft();
    return std::abs(shift.x()) <= FFrame.left() + FFrame.right() &&
           std::abs(shift.y()) <= FFrame.top() + FFrame.bottom();
}

// Wherever the window was moved, once it rests it covers the monitor it is on, in that monitor's
// size: Qt knows by then which one that is. A window manager that keeps it from there (clear of a
// panel, say) gets one more try from where it put the window, not a loop.
void TWindowPlacement::WindowRested() {
    if (!FWindow->isVisible() || FWindow->isMinimized() || FWindow->geometry() == FRestPlace) return;
    // The user still holds the window.
    if (PointerButtonDown()) return FRestTimer.start();
    FRestPlace = FWindow->geometry();
    FMonitor = FWindow->screen();
    FitToScreen();
}

// Hidden for a snapshot or a new decoration: shown again where it was.
void TWindowPlacement::Hidden() { KeepGeometry(FWindow->geometry()); }

// Some window managers (xfwm4) maximise a window as large as the screen when they map it, and
// then keep it where maximising put it, partly off the screen, whatever the program asks. So the
// window is mapped a little smaller than the place it keeps, and gets that place once mapped: a
// pixel smaller each way with the frame it had, which a window shown again for a snapshot keeps,
// and half the size while its frame is not known yet (its first showing, or a caption put on or
// taken off).
// Shown again from the task bar, it is no new window to the window manager.
void TWindowPlacement::Shown(bool spontaneous) {
    if (!FKeepPending) return;
    if (!spontaneous) {
        const bool frameKnown = FWindow->windowFlags() == FMappedFlags;
        FMappedFlags = FWindow->windowFlags();
        FWindow->setGeometry(frameKnown ? FKeptGeometry.adjusted(0, 0, -MappedShortfall, -MappedShortfall)
                                        : QRect(FKeptGeometry.topLeft(), FKeptGeometry.size() / MappedSizeDivisor));
    }
    // The window manager places the window from now on.
    FKeepClock.start();
}

}  // namespace vistrel
