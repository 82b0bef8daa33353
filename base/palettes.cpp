// SPDX-License-Identifier: MIT
#include "base/palettes.h"

#include <limits>

namespace vistrel {
namespace {

// Six levels a channel, 51 apart, so that level 5 is 255; the 16 VGA colours, 216 cube colours and
// 24 greys make 256 entries.
constexpr int CubeLevels = 6;
constexpr int GreyCount = 24;

TPalette MakeVga() {
    const std::uint8_t rgb[16][3] = {{0, 0, 0},       {128, 0, 0},   {0, 128, 0},   {128, 128, 0},
                                     {0, 0, 128},     {128, 0, 128}, {0, 128, 128}, {192, 192, 192},
                                     {128, 128, 128}, {255, 0, 0},   {0, 255, 0},   {255, 255, 0},
                                     {0, 0, 255},     {255, 0, 255}, {0, 255, 255}, {255, 255, 255}};
    TPalette palette;
    for (const auto& c : rgb) palette.push_back({c[0], c[1], c[2], 0});
    return palette;
}

TPalette MakeHalftone() {
    TPalette palette = MakeVga();
    for (int r = 0; r < CubeLevels; ++r)
        for (int g = 0; g < CubeLevels; ++g)
            for (int b = 0; b < CubeLevels; ++b)
                palette.push_back({static_cast<std::uint8_t>(r * 51), static_cast<std::uint8_t>(g * 51),
                                   static_cast<std::uint8_t>(b * 51), 0});
    for (int i = 1; i <= GreyCount; ++i) {
        // Greys lie between black and white, which the cube already has, at 255 * i / 25 rounded:
        // i = 1 gives 10, i = 24 gives 245.
        const auto v = static_cast<std::uint8_t>((255 * i + (GreyCount + 1) / 2) / (GreyCount + 1));
        palette.push_back({v, v, v, 0});
    }
    return palette;
}

}  // namespace

const TPalette& VgaPalette() {
    // Built on the first call and kept for the program's life, so the references handed out stay
    // valid.
    static const TPalette palette = MakeVga();
    return palette;
}

const TPalette& HalftonePalette() {
    static const TPalette palette = MakeHalftone();
    return palette;
}

const TPalette& MonochromePalette() {
    static const TPalette palette = {{0, 0, 0, 0}, {255, 255, 255, 0}};
    return palette;
}

const TPalette& DefaultPalette(TPixelFormat format) {
    // A static empty palette, so that the reference returned for the other formats stays valid
    // too.
    static const TPalette none;
    switch (format) {
    case pf1bit: return MonochromePalette();
    case pf4bit: return VgaPalette();
    case pf8bit: return HalftonePalette();
    default: return none;
    }
}

std::uint8_t NearestIndex(const TPalette& palette, TRGB colour) {
    int best = 0;
    int bestDistance = std::numeric_limits<int>::max();
    // Only the first 256 entries count, since the result is a byte; an empty palette gives 0. The
    // largest distance, 3 * 255 * 255, fits an int.
    for (int i = 0; i < static_cast<int>(palette.size()) && i < 256; ++i) {
        const int dr = palette[i].peRed - colour.Red;
        const int dg = palette[i].peGreen - colour.Green;
        const int db = palette[i].peBlue - colour.Blue;
        const int distance = dr * dr + dg * dg + db * db;
        if (distance < bestDistance) {
            best = i;
            bestDistance = distance;
        }
    }
    return static_cast<std::uint8_t>(best);
}

}  // namespace vistrel
