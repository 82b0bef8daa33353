// SPDX-License-Identifier: MIT
// gif_lzw_encoder: encoding indexed rows as GIF image data.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

#include "base/streams.h"

namespace vistrel {

// Progress of a long operation: stage 0 start, 1 running, 2 end; percent; on a failure the end
// carries 0 percent and the failure's message.
using TGIFProgress = std::function<void(int stage, int percent, const std::string& message)>;

// Palette-indexed rows of bitsPerPixel (1, 4 or 8) bits, row y starting at
// firstRow + y * stride (stride may be negative for bottom-up memory).
struct TIndexedRows {
    int Width = 0;
    int Height = 0;
    int BitsPerPixel = 8;
    const std::uint8_t* FirstRow = nullptr;
    std::ptrdiff_t Stride = 0;
};

// Appends GIF image data for the rows to stream: the LZW minimum code size byte, the data
// sub-blocks, and the block terminator. Rows are encoded top to bottom, never interlaced.
// Depths other than 1, 4 and 8 throw EInvalidGraphicOperation before anything is written.
void WriteGIFData(TStream& stream, const TIndexedRows& rows, const TGIFProgress& progress = {});

}  // namespace vistrel
