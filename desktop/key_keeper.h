// SPDX-License-Identifier: MIT
// key_keeper: the keys typed while the program's window is off the screen.
#pragma once

#include <QEvent>
#include <QString>
#include <QWidget>

#include <vector>

class QKeyEvent;

namespace vistrel {

// A window beyond the edge of the screen that takes the keyboard while the program's window is
// hidden for a snapshot, and hands what was typed meanwhile to the window once it is back. In a
// Wayland session the window is away for the portal's round trip, long enough to type into.
// The window manager does not manage it, so that it takes the focus at once and shows nowhere.
class TKeyKeeper : public QWidget {
public:
    TKeyKeeper();
    // Shows the keeper with the keyboard focus.
    void Keep();
    // Hides the keeper and sends each key it kept, in order, to `window`'s focus widget.
    void HandOver(QWidget* window);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;

private:
    struct TKey {
        QEvent::Type Type;
        int Key;
        Qt::KeyboardModifiers Modifiers;
        QString Text;
        bool AutoRepeat;
    };
    void KeepKey(const QKeyEvent& event);
    std::vector<TKey> FKept;
};

}  // namespace vistrel
