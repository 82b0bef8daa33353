// SPDX-License-Identifier: MIT
// session: which desktop session the program runs in, and the Qt platform it takes there.
#pragma once

#include <vector>

namespace vistrel {

// A Wayland session: WAYLAND_DISPLAY is set or XDG_SESSION_TYPE says wayland. Its X11 server
// (XWayland) sees only X11 windows, so the screen is taken through the screenshot portal.
bool IsWaylandSession();

// The command line for the application object, null-terminated. In a Wayland session the program
// stays an X11 client (XWayland): it paints the frozen picture from its window's place on the
// screen, and Wayland tells no client where its window is. A platform the user chose
// (QT_QPA_PLATFORM or -platform) wins. An argument rather than the environment, so that programs
// started from ours keep their own platform.
std::vector<char*> QtArguments(int argc, char** argv);

// Whether the X server that the program would use (XWayland in a Wayland session) takes a
// connection; Qt aborts the program when it does not.
bool XDisplayReachable();

}  // namespace vistrel
