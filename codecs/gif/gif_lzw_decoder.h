// SPDX-License-Identifier: MIT
// gif_lzw_decoder: decoding GIF image data into indexed rows.
#pragma once

#include <cstddef>
#include <cstdint>

#include "codecs/gif/gif_lzw_encoder.h"
#include "codecs/gif/gif_messages.h"

namespace vistrel {

// Where decoded pixels go: rows of Depth (1, 4 or 8) bits, row y (from the top of the picture)
// at FirstRow + y * Stride, already zeroed. Pixel values are masked to PixelMask.
struct TIndexedTarget {
    int Width = 0;
    int Height = 0;
    int Depth = 8;
    std::uint8_t* FirstRow = nullptr;
    std::ptrdiff_t Stride = 0;
    unsigned PixelMask = 255;
};

// Decodes GIF image data (minimum code size byte, sub-blocks, terminator) of size bytes into
// target, in interlace order when asked. Never reads or writes outside data, its tables or the
// target, whatever the data says. Returns true when the data was damaged: a minimum code size
// outside 2..9 (clamped, then decoded), a string longer than 4096 pixels (decoding stops), data
// ending before the picture is full (what arrived is kept). With damageTolerance off these throw
// instead: EInvalidGraphicOperation with SLZWCodeSizeRange or SLZWInvalidData, and EReadError for
// data that ends early or a sub-block that runs past size.
bool ReadGIFData(const std::uint8_t* data, std::size_t size, const TIndexedTarget& target, bool interlaced,
                 bool damageTolerance, const TGIFProgress& progress = {});

}  // namespace vistrel
