// SPDX-License-Identifier: MIT
// capture: the command line's capture, taken and delivered without any window.
#pragma once

#include <QRect>

#include <optional>

#include "app/command_line.h"
#include "base/bitmap.h"

namespace vistrel {

// Takes the picture the request asks for (or reads it from standard input) and writes it or puts
// it on the clipboard; returns the exit code. The application object is made here: for the
// clipboard, in a child that stays behind to serve it.
int RunCapture(const TCaptureRequest& request, int argc, char** argv);

// The picture a capture takes: the whole desktop, or a region of it, whose pixels alone are read.
// A region not wholly on the desktop fails.
TBitmap CaptureGrab(const std::optional<QRect>& region);

}  // namespace vistrel
