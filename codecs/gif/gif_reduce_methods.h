// SPDX-License-Identifier: MIT
// gif_reduce_methods: what the colour-reduction methods share, and each one's entry.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>

#include "base/bitmap.h"
#include "base/bmp.h"
#include "base/pixel_buffer.h"
#include "base/streams.h"
#include "codecs/gif/gif_reduce.h"

// What the methods of the colour reduction share, and the entry of each method. ReduceTo8Bits
// (gif_reduce.cpp) picks the method; each lives in a file of its own: gif_reduce_popularity.cpp,
// gif_reduce_median_cut.cpp, gif_reduce_uniform.cpp, gif_reduce_tripel.cpp and
// gif_reduce_grayscale.cpp.

namespace vistrel::gif_reduce {

inline constexpr std::uint8_t FillGrey = 128;  // palette entries no colour was given to

// ---- the output: a BMP file image in memory ----

inline constexpr TRGBQuad GreyQuad = {FillGrey, FillGrey, FillGrey, 0};

// A new stream holding the headers and the first 2^bits palette entries; the pixel rows follow.
std::unique_ptr<TMemoryStream> BeginDIB(const TBmpHeader& header, const TDIBPalette& palette);

// ---- the working picture ----

// The picture at 24 bits (blue, green, red), bottom row first, rows padded to 4 bytes. The
// 8-bit result is written over it row by row: 8-bit row y starts at y * Stride8, which is never
// past the 24-bit pixels of row y still to be read, so one buffer holds both.
struct TWorkingPicture {
    explicit TWorkingPicture(const TBitmap& bitmap);

    const std::uint8_t* Row24(int y) const { return Bits.data() + Stride24 * static_cast<std::size_t>(y); }
    std::uint8_t* Row8(int y) { return Bits.data() + Stride8 * static_cast<std::size_t>(y); }

    int Width;
    int Height;
    std::size_t Stride24;
    std::size_t Stride8;
    PixelBuffer Bits;
};

// Replaces each 24-bit pixel by the index map(bgr, x, y) gives, in memory order, and zeroes
// the padding of each 8-bit row.
template <typename Map>
void MapInPlace(TWorkingPicture& picture, Map map) {
    for (int y = 0; y < picture.Height; ++y) {
        const std::uint8_t* in = picture.Row24(y);
        std::uint8_t* out = picture.Row8(y);
        for (int x = 0; x < picture.Width; ++x, in += 3) out[x] = map(in, x, y);
        std::memset(out + picture.Width, 0, picture.Stride8 - static_cast<std::size_t>(picture.Width));
    }
}

// ---- the methods ----

// Popularity, the GIF save's method: the picture's most frequent colours as the palette.
TReducedPicture Popularity(const TBitmap& bitmap);

// Median cut over 4 bits per channel, in place; returns the number of boxes, which is the
// number of palette entries used.
int Quantize(TWorkingPicture& picture, TDIBPalette& palette);

// Fixed levels: 7 red x 8 green x 4 blue, or 6 of each; a palette builder and a pixel mapper.
inline constexpr std::uint32_t Uniform784Colours = 7 * 8 * 4;
inline constexpr std::uint32_t Uniform666Colours = 6 * 6 * 6;
void TruncPal7R8G4B(TDIBPalette& palette);
void Trunc7R8G4B(TWorkingPicture& picture);
void TruncPal6R6G6B(TDIBPalette& palette);
void Trunc6R6G6B(TWorkingPicture& picture);

// Three ramps of 64 shades, one channel kept per pixel.
void TripelPal(TDIBPalette& palette);
void Tripel(TWorkingPicture& picture);

// 256 greys.
void GrayPal(TDIBPalette& palette);
void Grayscale(TWorkingPicture& picture);

}  // namespace vistrel::gif_reduce
