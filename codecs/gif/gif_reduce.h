// SPDX-License-Identifier: MIT
// gif_reduce: bringing a picture down to 256 colours or fewer, by method.
#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include "base/bitmap.h"
#include "base/pixel_buffer.h"
#include "base/save_settings.h"
#include "base/streams.h"

namespace vistrel {

// The methods (TReductionMethod) are listed with the save settings, which hold one.

// The method the GIF encoder uses.
extern TReductionMethod DefaultReductionMethod;

namespace gif_reduce {

inline constexpr int PaletteSize = 256;

struct TRGBQuad {
    std::uint8_t Blue = 0, Green = 0, Red = 0, Reserved = 0;
};
static_assert(sizeof(TRGBQuad) == 4);
using TDIBPalette = std::array<TRGBQuad, PaletteSize>;

}  // namespace gif_reduce

// A picture brought down to 256 colours, as an 8-bit BMP image holds it without its headers:
// all 256 palette entries, and one index per pixel in rows padded to 4 bytes, bottom row first.
struct TReducedPicture {
    int Width = 0;
    int Height = 0;
    // The entries the method gave a colour, for the BMP header; 0 when any may be used.
    std::uint32_t ColoursUsed = 0;
    gif_reduce::TDIBPalette Palette{};
    PixelBuffer Rows;

    std::size_t Stride() const { return RowStride(Width, 8); }
};

// The picture at 8 bits, reduced by the method; the GIF encoder takes it as it is.
TReducedPicture ReduceTo8Bits(const TBitmap& bitmap, TReductionMethod method);

// The picture as a complete BMP image in memory (position 0) of target bits per pixel (pf1bit,
// pf4bit or pf8bit) with its palette; 8 bits go through the reduction method. Kept for the
// design: nothing in the program calls it, as the GIF save takes ReduceTo8Bits's rows without a
// BMP image between.
std::unique_ptr<TMemoryStream> ReduceToDIBStream(const TBitmap& bitmap, TPixelFormat target, TReductionMethod method);

}  // namespace vistrel
