// SPDX-License-Identifier: MIT
// gif_reduce: bringing a picture down to 256 colours or fewer, by method.
#pragma once

#include <cstdint>
#include <memory>

#include "base/bitmap.h"
#include "base/streams.h"

namespace vistrel {

// Ways to bring a picture down to at most 256 colours; the ordinals are fixed.
enum TReductionMethod : std::uint8_t {
    rmPopularity = 0,  // the most frequent colours, counted in a hash histogram
    rmMedianCut = 1,
    rmUniform784 = 2,  // 7 red x 8 green x 4 blue levels
    rmUniform666 = 3,
    rmTripel = 4,  // three ramps of 64 shades, one channel per pixel
    rmGrayscale = 5,
};

// The method the GIF encoder uses.
extern TReductionMethod DefaultReductionMethod;

// The picture as a complete BMP image in memory (position 0) of target bits per pixel (pf1bit,
// pf4bit or pf8bit) with its palette; 8 bits go through the reduction method.
std::unique_ptr<TMemoryStream> ReduceToDIBStream(const TBitmap& bitmap, TPixelFormat target, TReductionMethod method);

}  // namespace vistrel
