// SPDX-License-Identifier: MIT
// palettes: the standard palettes and the nearest-colour match.
#pragma once

#include <cstdint>

#include "base/graphics.h"

namespace vistrel {

// The 16 standard VGA colours, in the order of the Windows system palette.
const TPalette& VgaPalette();

// The fixed 256-colour palette for 8-bit pictures: the 16 VGA colours, a 6x6x6 colour cube
// and 24 greys.
const TPalette& HalftonePalette();

// Black and white.
const TPalette& MonochromePalette();

// The palette a bitmap gets when set to a palette format; empty for the others.
const TPalette& DefaultPalette(TPixelFormat format);

// Index of the entry nearest to colour (squared distance; the lowest index wins a tie).
std::uint8_t NearestIndex(const TPalette& palette, TRGB colour);

}  // namespace vistrel
