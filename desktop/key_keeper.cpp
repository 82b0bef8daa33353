// SPDX-License-Identifier: MIT
#include "desktop/key_keeper.h"

#include <QApplication>
#include <QKeyEvent>

namespace vistrel {

namespace {

// Wholly beyond the top left of every layout of the screens.
constexpr QRect KeeperGeometry(-100, -100, 1, 1);
// Never shown; named so that nothing takes it for the program's window, whose name it would get.
const char* const KeeperName = "vistrel-key-keeper";

}  // namespace

TKeyKeeper::TKeyKeeper() : QWidget(nullptr, Qt::Window | Qt::X11BypassWindowManagerHint | Qt::FramelessWindowHint) {
    setGeometry(KeeperGeometry);
    setWindowTitle(QString::fromLatin1(KeeperName));
    setFocusPolicy(Qt::StrongFocus);
}

void TKeyKeeper::Keep() {
    FKept.clear();
    show();
    activateWindow();
}

void TKeyKeeper::HandOver(QWidget* window) {
    hide();
    const std::vector<TKey> kept = std::move(FKept);
    FKept.clear();
    for (const TKey& key : kept) {
        QWidget* target = window->focusWidget() ? window->focusWidget() : window;
        // Made anew, not spontaneous: the application then tries the window's shortcuts first, as
        // for a key from the keyboard.
        QKeyEvent event(key.Type, key.Key, key.Modifiers, key.Text, key.AutoRepeat);
        QApplication::sendEvent(target, &event);
    }
}

void TKeyKeeper::keyPressEvent(QKeyEvent* event) { KeepKey(*event); }

void TKeyKeeper::keyReleaseEvent(QKeyEvent* event) { KeepKey(*event); }

void TKeyKeeper::KeepKey(const QKeyEvent& event) {
    FKept.push_back({event.type(), event.key(), event.modifiers(), event.text(), event.isAutoRepeat()});
}

}  // namespace vistrel
