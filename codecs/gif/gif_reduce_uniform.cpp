// SPDX-License-Identifier: MIT
#include <array>

#include "codecs/gif/gif_reduce_methods.h"

// Uniform palettes: fixed levels per channel, every combination an entry, each pixel's channels
// replaced by the index of their nearest level.

namespace vistrel::gif_reduce {
namespace {

constexpr std::array<std::uint8_t, 4> Levels4 = {0, 85, 170, 255};
constexpr std::array<std::uint8_t, 6> Levels6 = {0, 51, 102, 153, 204, 255};
constexpr std::array<std::uint8_t, 7> Levels7 = {0, 43, 85, 128, 170, 213, 255};
constexpr std::array<std::uint8_t, 8> Levels8 = {0, 36, 73, 109, 146, 182, 219, 255};

// Index of the level nearest to value; a tie goes to the lower index.
template <std::size_t N>
constexpr std::uint8_t NearestIndex(const std::array<std::uint8_t, N>& levels, int value) {
    const auto distance = [&](std::size_t i) { return levels[i] > value ? levels[i] - value : value - levels[i]; };
    std::size_t best = 0;
    for (std::size_t i = 1; i < N; ++i)
        if (distance(i) < distance(best)) best = i;
    return static_cast<std::uint8_t>(best);
}

// Channel value -> index of its nearest level, computed at compile time.
template <std::size_t N>
constexpr std::array<std::uint8_t, 256> TruncTable(const std::array<std::uint8_t, N>& levels) {
    std::array<std::uint8_t, 256> table{};
    for (int v = 0; v < 256; ++v) table[v] = NearestIndex(levels, v);
    return table;
}

constexpr auto Trunc4 = TruncTable(Levels4);
constexpr auto Trunc6 = TruncTable(Levels6);
constexpr auto Trunc7 = TruncTable(Levels7);
constexpr auto Trunc8 = TruncTable(Levels8);

// Every level combination, red outermost and blue innermost; the entries past them are 128 in
// every byte, reserved included.
template <std::size_t R, std::size_t G, std::size_t B>
void UniformPal(TDIBPalette& palette, const std::array<std::uint8_t, R>& red, const std::array<std::uint8_t, G>& green,
                const std::array<std::uint8_t, B>& blue) {
    palette.fill({FillGrey, FillGrey, FillGrey, FillGrey});
    for (std::size_t r = 0; r < R; ++r)
        for (std::size_t g = 0; g < G; ++g)
            for (std::size_t b = 0; b < B; ++b) palette[(r * G + g) * B + b] = {blue[b], green[g], red[r], 0};
}

void UniformMap(TWorkingPicture& picture, const std::array<std::uint8_t, 256>& red,
                const std::array<std::uint8_t, 256>& green, const std::array<std::uint8_t, 256>& blue, int greenLevels,
                int blueLevels) {
    MapInPlace(picture, [&](const std::uint8_t* bgr, int, int) {
        return static_cast<std::uint8_t>((red[bgr[2]] * greenLevels + green[bgr[1]]) * blueLevels + blue[bgr[0]]);
    });
}

}  // namespace

void TruncPal7R8G4B(TDIBPalette& palette) { UniformPal(palette, Levels7, Levels8, Levels4); }
void Trunc7R8G4B(TWorkingPicture& picture) { UniformMap(picture, Trunc7, Trunc8, Trunc4, 8, 4); }
void TruncPal6R6G6B(TDIBPalette& palette) { UniformPal(palette, Levels6, Levels6, Levels6); }
void Trunc6R6G6B(TWorkingPicture& picture) { UniformMap(picture, Trunc6, Trunc6, Trunc6, 6, 6); }

}  // namespace vistrel::gif_reduce
