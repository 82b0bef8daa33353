// SPDX-License-Identifier: MIT
// bmp: reading and writing Windows BMP files, and their headers.
#pragma once

#include <cstdint>
#include <span>

#include "base/bitmap.h"
#include "base/messages.h"
#include "base/streams.h"

namespace vistrel {

namespace bmp_format {
inline constexpr std::uint32_t FileHeaderSize = 14;
inline constexpr std::uint32_t InfoHeaderSize = 40;
// The resolution written in every file: 96 dpi.
inline constexpr std::uint32_t PixelsPerMetre = 3780;
enum TCompression : std::uint32_t { BiRgb = 0, BiRle8 = 1, BiRle4 = 2, BiBitFields = 3, BiAlphaBitFields = 6 };
}  // namespace bmp_format

inline constexpr const char* SBmpEmpty = VISTREL_TRANSLATE_NOOP("Messages", "Cannot save an empty bitmap");
inline constexpr const char* SBmpNoPalette =
    VISTREL_TRANSLATE_NOOP("Messages", "Cannot save a palette bitmap without colours");
inline constexpr const char* SBmpTooLarge = VISTREL_TRANSLATE_NOOP("Messages", "Bitmap too large for a BMP file");

// Writes a Windows BMP file of the bitmap's own layout at the stream's position: file header,
// 40-byte information header, colour table for palette formats (the three colour masks for
// 16-bit 5-6-5), and the rows bottom first. The display's own format is written as 32 bits.
// Throws EInvalidGraphicOperation for an empty bitmap, a palette format without colours and
// a file past 4 GB, none of which a reader could take back.
void WriteBmp(const TBitmap& bitmap, TStream& stream);

// Reads a BMP file from the stream's position: core, OS/2, information and V2 to V5 headers,
// 1 to 32 bits per pixel, bottom-up and top-down rows, bit fields, RLE4 and RLE8. Bit fields
// other than 5-5-5, 5-6-5 and 8-8-8 come out as 24 bits. Throws EInvalidGraphic ("Bitmap image
// is not valid") for anything it cannot read, EReadError when uncompressed pixels are missing.
TBitmap ReadBmp(TStream& stream);

// The headers of a BMP file as written here: the file header and the 40-byte information
// header, then a colour table (palette entries of four bytes, or the three masks of 5-6-5 bit
// fields), then the uncompressed rows, bottom first, each padded to four bytes.
struct TBmpHeader {
    int Width = 0;
    int Height = 0;
    int Bits = 24;
    bool BitFields = false;
    std::uint32_t ColourTableBytes = 0;
    std::uint32_t ColoursUsed = 0;  // 0: as many as the pixels can index
    std::uint32_t PixelsPerMetre = 0;

    std::uint64_t Stride() const { return (static_cast<std::uint64_t>(Width) * Bits + 31) / 32 * 4; }
    std::uint64_t ImageSize() const { return Stride() * static_cast<std::uint64_t>(Height); }
    std::uint64_t PixelOffset() const {
        return bmp_format::FileHeaderSize + bmp_format::InfoHeaderSize + ColourTableBytes;
    }
    std::uint64_t FileSize() const { return PixelOffset() + ImageSize(); }
};

// Throws EInvalidGraphicOperation (SBmpTooLarge) for a file past 4 GB, which its header could
// not describe.
void CheckBmpSize(const TBmpHeader& header);
// Checks the size, makes room in the stream for the whole file and writes the two headers at
// the stream's position; the colour table and the rows are the caller's to write.
void WriteBmpHeader(const TBmpHeader& header, TStream& stream);

// What the headers of a BMP file say, with offsets counted from the start of the file.
struct TBmpInfo {
    std::uint32_t headerSize = 0;
    std::int64_t width = 0;
    std::int64_t height = 0;  // as stored: negative for top-down rows
    int planes = 0;
    int bits = 0;
    std::uint32_t compression = bmp_format::BiRgb;
    std::uint32_t coloursUsed = 0;
    std::uint32_t masks[3] = {};
    std::uint32_t paletteEntrySize = 4;
    std::uint64_t paletteOffset = 0;
    std::uint64_t pixelOffset = 0;

    bool HasMasks() const {
        return compression == bmp_format::BiBitFields || compression == bmp_format::BiAlphaBitFields;
    }
    bool Rle() const { return compression == bmp_format::BiRle8 || compression == bmp_format::BiRle4; }
    bool TopDown() const { return height < 0; }
    std::int64_t Rows() const { return height < 0 ? -height : height; }
    std::uint64_t Stride() const { return (static_cast<std::uint64_t>(width) * bits + 31) / 32 * 4; }
    std::uint64_t RowBytes() const { return (static_cast<std::uint64_t>(width) * bits + 7) / 8; }
};

// Reads the headers from the stream's position and checks them as ReadBmp does, with the same
// failures; for a caller that reads the pixels itself.
TBmpInfo ReadBmpInfo(TStream& stream);

// Parses the headers of a BMP file held in memory from its first byte as ReadBmp does, but
// without ReadBmp's checks of what it can decode: a caller with other limits applies its own.
// Throws EInvalidGraphic for no BMP signature or an unknown header size, EReadError when the
// headers are cut short.
TBmpInfo ParseBmpHeaders(std::span<const std::uint8_t> file);

}  // namespace vistrel
