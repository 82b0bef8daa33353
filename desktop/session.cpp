// SPDX-License-Identifier: MIT
#include "desktop/session.h"

#include <QString>
#include <QtGlobal>

#include <cstring>

#include <xcb/xcb.h>

namespace vistrel {

namespace {

// Writable char arrays rather than string literals, because the argument vector holds char*; being
// static, the pointers pushed below stay valid for the life of the program.
char PlatformOption[] = "-platform";
char X11Platform[] = "xcb";

// Only an argument that is exactly "-platform" counts as a chosen platform; the environment
// variable counts even when set to an empty value.
bool PlatformChosen(int argc, char** argv) {
    if (qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) return true;
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], PlatformOption) == 0) return true;
    return false;
}

}  // namespace

bool IsWaylandSession() {
    return !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") ||
           qEnvironmentVariable("XDG_SESSION_TYPE").compare(QStringLiteral("wayland"), Qt::CaseInsensitive) == 0;
}

std::vector<char*> QtArguments(int argc, char** argv) {
    std::vector<char*> arguments(argv, argv + argc);
    if (IsWaylandSession() && !PlatformChosen(argc, argv)) {
        arguments.push_back(PlatformOption);
        arguments.push_back(X11Platform);
    }
    // The added words go after all of argv's own, then the null that ends the vector, so the count
    // to pass on is the size minus one.
    arguments.push_back(nullptr);
    return arguments;
}

bool XDisplayReachable() {
    // xcb_connect returns a connection object even when it fails, so the error is read from it and
    // it is disconnected either way.
    xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
    const bool reachable = xcb_connection_has_error(connection) == 0;
    xcb_disconnect(connection);
    return reachable;
}

}  // namespace vistrel
