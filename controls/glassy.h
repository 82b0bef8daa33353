// SPDX-License-Identifier: MIT
// glassy: TGlassy, a frozen copy of the screen (the main window's gl).
#pragma once

#include <QEvent>
#include <QImage>
#include <QPainter>
#include <QString>
#include <QWidget>

#include "base/graphics.h"
#include "desktop/screen.h"

#include <deque>
#include <functional>
#include <memory>
#include <vector>

namespace vistrel {

// Transparency in percent: 100 shows the desktop as it is, 0 only the tint colour.
using THoundred = std::uint8_t;

// A frozen copy of the whole screen, optionally tinted, drawn so that every pixel of the control
// lies over the screen pixel it shows. It hooks its host form: each activation of the host after the
// user left it takes a new snapshot, a move of the host repaints, and with Moveable the host can be
// dragged by its client area.
class TGlassy : public QWidget {
    Q_OBJECT

public:
    // The host is the form that is hidden while the screen is grabbed; the control may sit on
    // any container inside it.
    explicit TGlassy(QWidget* hostForm, QWidget* parent = nullptr);
    ~TGlassy() override;

    void SetMoveable(bool value) { FMoveable = value; }
    void SetTranspColor(TColor value);
    void SetTransparency(THoundred value);

    // The host has set the properties: the first snapshot. Until then a property change only
    // stores its value, so that setting up the form grabs the screen once, not once per change.
    void Loaded();
    // Grabs the screen into the picture. A shown host is taken off the screen first and comes back
    // afterwards, without blocking the program; the picture is repainted once it is taken.
    void TakeSnapshot();
    // Takes the host off the screen, runs `whileAway` once it is gone (and `settleMs` later), then
    // shows it again with the focus and runs `whenBack`. Until it is back, the host's deactivation
    // is not the user leaving and its activation not the user coming back.
    void TakeHostAway(int settleMs, std::function<void()> whileAway, std::function<void()> whenBack = {});
    // The program shows something over the host (a message): until the host is active again, its
    // deactivation is not the user leaving, and its activation takes no snapshot.
    void ExpectHostActivation();
    bool HostActivationExpected() const { return FOwnActivationPending || FHostAway; }
    // The host is off the screen for the program, or on its way back.
    bool HostAway() const { return FHostAway; }
    // The host is off the screen for the program and not yet shown again.
    bool HostHidden() const { return FHostHidden; }

    // The frozen picture (32 bits, BGRx in memory) and where it lies on the desktop.
    const TDesktopPicture& Snapshot() const { return FSnapshot; }
    // The user has left the host since the last snapshot: its next activation takes one.
    bool SnapshotArmed() const { return FSnapshotArmed; }

signals:
    // The picture has been drawn on the control.
    void Painted();
    void SnapshotTaken();
    // The screen could not be taken; the message says why. The picture before stays.
    void SnapshotFailed(const QString& message);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void PropertyChanged();
    void Grab();
    void HostBack(const std::function<void()>& whenBack);
    void LookThroughHost();
    void HoldKeys();
    bool HoldKey(QObject* receiver, QEvent* event);
    void HandHeldKeysOver();
    void SnapshotDone();
    void Tint();
    void PaintPicture(QPainter& painter, const QRect& area, const QRect& source) const;
    void DragHost();

    QWidget* FHostForm;
    std::unique_ptr<TWindowMoveWatch> FMoveWatch;
    TDesktopPicture FSnapshot;
    // Why the last grab failed; empty when it succeeded.
    QString FFailure;
    bool FMoveable = true;
    TColor FTranspColor = 0;
    THoundred FTransparency = 60;
    bool FSnapshotArmed = true;
    bool FLoaded = false;
    bool FOwnActivationPending = false;
    bool FHostAway = false;
    bool FHostHidden = false;
    // The window memory made ready for painting.
    const void* FPreparedMemory = nullptr;
    // Requests to take the host away that came while it was away.
    struct TAway {
        int SettleMs;
        std::function<void()> WhileAway, WhenBack;
    };
    std::deque<TAway> FWaitingAway;
    // Keys typed while the host was away, for it once it is back.
    struct THeldKey {
        QEvent::Type Type;
        int Key;
        Qt::KeyboardModifiers Modifiers;
        QString Text;
        bool AutoRepeat;
    };
    std::vector<THeldKey> FHeldKeys;
};

}  // namespace vistrel
