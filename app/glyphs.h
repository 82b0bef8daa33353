// SPDX-License-Identifier: MIT
// glyphs: the button bar's pictures for savb, bufb, prib and SpeedButton4.
#pragma once

#include <QIcon>

namespace vistrel {

// The button bar's pictures, drawn by the program itself: a normal and a disabled image each.
QIcon SaveGlyph();
QIcon CopyGlyph();
QIcon PrintGlyph();
QIcon ExitGlyph();

}  // namespace vistrel
