// SPDX-License-Identifier: MIT
// window_placement: a top-level window that covers its monitor with its frame, kept there
// against window managers that place it elsewhere.
#pragma once

#include <QElapsedTimer>
#include <QMargins>
#include <QObject>
#include <QPointer>
#include <QRect>
#include <QScreen>
#include <QTimer>

#include <functional>
#include <memory>

class QWidget;

namespace vistrel {

class TWindowMoveWatch;

// The window with its frame covers one monitor exactly: the one it was given, or the one it was
// last moved to and left on. The window tells it when it is shown and hidden.
class TWindowPlacement : public QObject {
public:
    // hidden: the window is away for a snapshot, when its frame is no guide. frameMoved: the
    // client area moved by dx, dy with the frame's near edges, before the window is fitted.
    TWindowPlacement(QWidget* window, std::function<bool()> hidden, std::function<void(int dx, int dy)> frameMoved);
    ~TWindowPlacement() override;

    void SetMonitor(QScreen* monitor);
    void FitToScreen();
    // From the window's showEvent and hideEvent.
    void Shown(bool spontaneous);
    void Hidden();

private:
    void FrameChanged();
    void KeepGeometry(const QRect& geometry);
    void RestoreKeptGeometry();
    bool MisplacedByWindowManager() const;
    void WindowRested();

    QWidget* FWindow;
    std::function<bool()> FHidden;
    std::function<void(int, int)> FFrameMoved;
    QMargins FFrame;
    qreal FFrameRatio = 1;
    QRect FKeptGeometry;
    bool FKeepPending = false;
    QElapsedTimer FKeepClock;
    QPointer<QScreen> FKeptScreen;
    int FRefits = 0;
    QTimer FRestTimer;
    QRect FRestPlace;
    QPointer<QScreen> FMonitor;
    // The window's flags when it was last shown, and with them its frame.
    Qt::WindowFlags FMappedFlags;
    std::unique_ptr<TWindowMoveWatch> FMoveWatch;
};

}  // namespace vistrel
