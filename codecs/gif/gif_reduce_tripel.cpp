// SPDX-License-Identifier: MIT
#include "codecs/gif/gif_reduce_methods.h"

namespace vistrel::gif_reduce {
namespace {

constexpr int TripelShades = 64;
constexpr std::uint8_t GreenRamp = 64, BlueRamp = 128;

}  // namespace

// Red, green and blue ramps of 64 shades each; the last 64 entries stay black.
void TripelPal(TDIBPalette& palette) {
    for (int i = 0; i < TripelShades; ++i) {
        const auto v = static_cast<std::uint8_t>(4 * i);
        palette[i] = {0, 0, v, 0};
        palette[GreenRamp + i] = {0, v, 0, 0};
        palette[BlueRamp + i] = {v, 0, 0, 0};
    }
}

// Each pixel keeps one channel, chosen by its place so that neighbours show all three.
void Tripel(TWorkingPicture& picture) {
    MapInPlace(picture, [](const std::uint8_t* bgr, int x, int y) {
        switch ((x + y) % 3) {
        case 0: return static_cast<std::uint8_t>(bgr[2] >> 2);
        case 1: return static_cast<std::uint8_t>(bgr[1] >> 2 | GreenRamp);
        default: return static_cast<std::uint8_t>(bgr[0] >> 2 | BlueRamp);
        }
    });
}

}  // namespace vistrel::gif_reduce
