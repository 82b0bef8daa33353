// SPDX-License-Identifier: MIT
// command_line: what the program's arguments ask for - the window, or a capture without one.
#pragma once

#include <QRect>
#include <QString>

#include <optional>

namespace vistrel {

// A capture without any window: the whole desktop or a region of it, after a delay, into a file
// or onto the clipboard.
struct TCaptureRequest {
    // The picture is a BMP file on standard input instead of the screen's: the window's copy,
    // served on once the window has ended.
    bool FromInput = false;
    std::optional<QRect> Region;
    bool LastRegion = false;
    int DelayMs = 0;
    // Empty for the clipboard.
    QString Output;
};

// Exit codes of the command line.
enum TExitCode { ecSuccess = 0, ecFailure = 1, ecUsage = 2 };

struct TCommandLine {
    // Set when the program is done once the arguments are read (help, version, an error); the
    // text has already been printed.
    std::optional<int> Exit;
    std::optional<TCaptureRequest> Capture;
};

// The hidden option with which the window hands its copy over to a server of its own.
inline constexpr const char* ServeClipboardOption = "serve-clipboard";

// Reads the arguments; help, version and errors are printed here.
TCommandLine ParseCommandLine(int argc, char** argv);

}  // namespace vistrel
