// SPDX-License-Identifier: MIT
// sway_ipc: commands to the sway compositor over its IPC socket.
#pragma once

#include <string>

namespace vistrel {

// Runs a command in the sway session the program belongs to (the socket that SWAYSOCK names),
// as swaymsg does. False where there is no such session or sway did not carry the command out.
// Waits at most a second for the answer.
bool RunSwayCommand(const std::string& command);

}  // namespace vistrel
