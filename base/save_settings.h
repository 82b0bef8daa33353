// SPDX-License-Identifier: MIT
// save_settings: TSaveSettings, how each picture format is written, as the user chose.
#pragma once

#include <cstdint>

#include "base/graphics.h"

namespace vistrel {

// JPEG qualities, from the smallest file to the best picture.
inline constexpr int JPEGMinQuality = 1;
inline constexpr int JPEGMaxQuality = 100;
inline constexpr std::uint8_t JPEGDefaultQuality = 75;

// Ways to bring a picture down to at most 256 colours for GIF; the ordinals are fixed.
enum TReductionMethod : std::uint8_t {
    rmPopularity = 0,  // the most frequent colours, counted in a hash histogram
    rmMedianCut = 1,
    rmUniform784 = 2,  // 7 red x 8 green x 4 blue levels
    rmUniform666 = 3,
    rmTripel = 4,  // three ramps of 64 shades, one channel per pixel
    rmGrayscale = 5,
};

// How each format is written, as the settings dialogs store it, with the values a first run
// starts from. The converter chooses the GIF reduction too, which the program leaves at the
// popularity method. The depths each format can be written in are in the format table.
struct TSaveSettings {
    TPixelFormat BmpPixelFormat = pf24bit;
    bool BmpMonochrome = false;
    std::uint8_t JpegQuality = JPEGDefaultQuality;
    bool JpegProgressive = false;
    bool JpegGrayscale = false;
    TPixelFormat PcxPixelFormat = pf24bit;
    TPixelFormat TgaPixelFormat = pf24bit;
    TReductionMethod GifReduction = rmPopularity;
};

}  // namespace vistrel
