// SPDX-License-Identifier: MIT
// commands: running a command so that its failure is shown instead of thrown through Qt.
#pragma once

#include <QString>

#include <functional>

namespace vistrel {

// Shows a failed command's message; a message box unless the tests put something else here.
extern void (*OnCommandFailure)(const QString& message);

// Runs a command; a failure shows its message and goes no further. Qt does not support
// exceptions through its own frames, so every slot that can fail runs through here.
void RunCommand(const std::function<void()>& command);

// A slot for connect() that runs object's handler as a command.
template <typename T>
auto Command(T* object, void (T::*handler)()) {
    return [object, handler] { RunCommand([object, handler] { (object->*handler)(); }); };
}

}  // namespace vistrel
