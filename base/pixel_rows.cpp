// SPDX-License-Identifier: MIT
#include "base/pixel_rows.h"

#include <cstring>

#include "base/byte_order.h"
#include "base/palettes.h"

namespace vistrel {
namespace {

// 5- and 6-bit channels widened to 8 bits so that the top value becomes 255.
std::uint8_t Expand5(unsigned v) { return static_cast<std::uint8_t>(v << 3 | v >> 2); }
// 63 becomes 252 | 3 = 255 and 0 stays 0, spreading the 6-bit range over all of 0 to 255.
std::uint8_t Expand6(unsigned v) { return static_cast<std::uint8_t>(v << 2 | v >> 4); }

TRGB FromPalette(const TPalette& palette, unsigned index) {
    // An index past the palette's end, as in a short palette, gives black rather than a read
    // outside it.
    if (index >= palette.size()) return {};
    const TPaletteEntry& e = palette[index];
    return {e.peRed, e.peGreen, e.peBlue};
}

}  // namespace

void UnpackRow(TPixelFormat format, const TPalette& palette, const std::uint8_t* row, int width, TRGB* out) {
    for (int x = 0; x < width; ++x) {
        switch (format) {
        // Eight pixels a byte, the first in the top bit: x = 10 is bit 5 of byte 1.
        case pf1bit: out[x] = FromPalette(palette, row[x >> 3] >> (7 - (x & 7)) & 1); break;
        case pf4bit: out[x] = FromPalette(palette, (x & 1) ? row[x >> 1] & 15 : row[x >> 1] >> 4); break;
        case pf8bit: out[x] = FromPalette(palette, row[x]); break;
        case pf15bit: {
            // A little-endian word with red in bits 10 to 14, green in 5 to 9 and blue in 0 to 4;
            // the top bit is ignored.
            const unsigned w = LoadWordLE(row + 2 * x);
            out[x] = {Expand5(w >> 10 & 31), Expand5(w >> 5 & 31), Expand5(w & 31)};
            break;
        }
        case pf16bit: {
            const unsigned w = LoadWordLE(row + 2 * x);
            out[x] = {Expand5(w >> 11 & 31), Expand6(w >> 5 & 63), Expand5(w & 31)};
            break;
        }
        case pf24bit: out[x] = {row[3 * x + 2], row[3 * x + 1], row[3 * x]}; break;
        case pfDevice:
        // The fourth byte of each pixel, the filler, is not read.
        case pf32bit: out[x] = {row[4 * x + 2], row[4 * x + 1], row[4 * x]}; break;
        case pfCustom: out[x] = {}; break;
        }
    }
}

// The formulas of TRowPacker::Pack, on the pixel's bytes in place.
void Convert32BitRow(TPixelFormat format, const std::uint8_t* row, int width, std::uint8_t* out) {
    // Formats other than 15, 16 and 24 bits leave out as it is. Each channel keeps its top bits
    // only: a red of 255 becomes 31 in the 15-bit word, 0x7C00.
    switch (format) {
    case pf15bit:
        for (int x = 0; x < width; ++x) {
            const unsigned blue = row[4 * x], green = row[4 * x + 1], red = row[4 * x + 2];
            StoreWordLE(out + 2 * x, (red >> 3) << 10 | (green >> 3) << 5 | blue >> 3);
        }
        return;
    case pf16bit:
        for (int x = 0; x < width; ++x) {
            const unsigned blue = row[4 * x], green = row[4 * x + 1], red = row[4 * x + 2];
            StoreWordLE(out + 2 * x, (red >> 3) << 11 | (green >> 2) << 5 | blue >> 3);
        }
        return;
    case pf24bit: {
        // Without this, last would be -1 and the lone copy below would read before the row.
        if (width == 0) return;
        // One four-byte copy a pixel instead of three single bytes: its filler lands where
        // the next pixel's blue goes and is overwritten by it. The last pixel has no next,
        // so it is copied alone, and nothing is written past it. Each pixel passes through a
        // number, so that out may be row itself.
        const int last = width - 1;
        for (int x = 0; x < last; ++x) {
            std::uint32_t pixel;
            std::memcpy(&pixel, row + 4 * x, sizeof pixel);
            // Writes bytes 3x to 3x + 3, all below 4x + 4 where the next pixel is read, so working
            // in place never overwrites a pixel not yet read.
            std::memcpy(out + 3 * x, &pixel, sizeof pixel);
        }
        std::uint8_t pixel[3];
        std::memcpy(pixel, row + 4 * last, sizeof pixel);
        std::memcpy(out + 3 * last, pixel, sizeof pixel);
        return;
    }
    default: return;
    }
}

std::uint8_t TRowPacker::Index(TRGB colour) {
    // Colours already matched come from matches_, keyed by the 24-bit value, so a row of repeated
    // colours searches the palette once for each.
    const std::uint32_t key = colour.Red << 16 | colour.Green << 8 | colour.Blue;
    const auto found = matches_.find(key);
    if (found != matches_.end()) return found->second;
    const std::uint8_t index = NearestIndex(palette_, colour);
    matches_.emplace(key, index);
    return index;
}

void TRowPacker::Pack(const TRGB* colours, int width, std::uint8_t* row) {
    // Sub-byte formats OR their indices into the bytes, so these are cleared first, rounded up: 5
    // pixels at 4 bits clear 3 bytes.
    if (format_ == pf1bit || format_ == pf4bit) std::memset(row, 0, (width * BitsPerPixel(format_) + 7) / 8);
    for (int x = 0; x < width; ++x) {
        const TRGB c = colours[x];
        switch (format_) {
        case pf1bit: row[x >> 3] |= (Index(c) & 1) << (7 - (x & 7)); break;
        // Even pixels take the high nibble, as UnpackRow reads them.
        case pf4bit: row[x >> 1] |= (x & 1) ? Index(c) & 15 : (Index(c) & 15) << 4; break;
        case pf8bit: row[x] = Index(c); break;
        case pf15bit: StoreWordLE(row + 2 * x, (c.Red >> 3) << 10 | (c.Green >> 3) << 5 | c.Blue >> 3); break;
        case pf16bit: StoreWordLE(row + 2 * x, (c.Red >> 3) << 11 | (c.Green >> 2) << 5 | c.Blue >> 3); break;
        case pf24bit:
            row[3 * x] = c.Blue;
            row[3 * x + 1] = c.Green;
            row[3 * x + 2] = c.Red;
            break;
        case pfDevice:
        case pf32bit:
            row[4 * x] = c.Blue;
            row[4 * x + 1] = c.Green;
            row[4 * x + 2] = c.Red;
            row[4 * x + 3] = 0;
            break;
        case pfCustom: break;
        }
    }
}

}  // namespace vistrel
