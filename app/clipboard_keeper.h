// SPDX-License-Identifier: MIT
// clipboard_keeper: the window's copy stays on the clipboard after the program ends.
#pragma once

namespace vistrel {

// Called once the window has ended, while the application object still exists. A picture the
// program still has on the clipboard is handed on: to a clipboard manager where one runs, else to
// a process in the background that serves it, as --capture --clipboard does, until another
// program takes the clipboard over. A failure is said on stderr: there is no window left to show it.
void KeepClipboardAfterExit();

}  // namespace vistrel
