// SPDX-License-Identifier: MIT
// pixel_rows: unpacking and packing rows of any pixel format.
#pragma once

#include <cstdint>
#include <unordered_map>

#include "base/graphics.h"

namespace vistrel {

// Unpacks one row of width pixels of any format into colours.
void UnpackRow(TPixelFormat format, const TPalette& palette, const std::uint8_t* row, int width, TRGB* out);

// Packs colours into one row of a given format; palette formats take the nearest entry.
class TRowPacker {
public:
    TRowPacker(TPixelFormat format, const TPalette& palette) : format_(format), palette_(palette) {}
    void Pack(const TRGB* colours, int width, std::uint8_t* row);

private:
    std::uint8_t Index(TRGB colour);

    TPixelFormat format_;
    const TPalette& palette_;
    // Screen pictures hold few colours, so each is matched against the palette once.
    std::unordered_map<std::uint32_t, std::uint8_t> matches_;
};

// Converts one row of 32-bit pixels (blue, green, red, filler) to pf15bit, pf16bit or pf24bit:
// the bytes UnpackRow and TRowPacker would make, without the colours in between, which made
// saving a screen grab several times slower than copying it. Other formats leave out untouched.
// out may be row itself, or lie before it: each pixel is read before its bytes are written.
void Convert32BitRow(TPixelFormat format, const std::uint8_t* row, int width, std::uint8_t* out);

}  // namespace vistrel
