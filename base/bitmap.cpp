// SPDX-License-Identifier: MIT
#include "base/bitmap.h"

#include <cstring>
#include <limits>

#include "base/bmp.h"
#include "base/exceptions.h"
#include "base/messages.h"
#include "base/palettes.h"
#include "base/pixel_rows.h"

namespace vistrel {
namespace {

const TRGB White = {255, 255, 255};
const char* const SPictureTooLarge = VISTREL_TRANSLATE_NOOP("Messages", "Picture too large");

std::size_t PaletteCapacity(TPixelFormat format) {
    switch (format) {
    case pf1bit: return 2;
    case pf4bit: return 16;
    case pf8bit: return 256;
    default: return 0;
    }
}

bool Is32Bit(TPixelFormat format) { return format == pf32bit || format == pfDevice; }

bool SameLayout(TPixelFormat a, TPixelFormat b) { return a == b || (Is32Bit(a) && Is32Bit(b)); }

// The formats a screen grab reaches without going through colours (see Convert32BitRow).
bool Converts32BitRows(TPixelFormat format) { return format == pf15bit || format == pf16bit || format == pf24bit; }

// Clears the bytes after the last pixel of each row.
void ZeroPadding(TBitmap& bitmap) {
    const std::size_t used = (static_cast<std::size_t>(bitmap.Width()) * BitsPerPixel(bitmap.PixelFormat()) + 7) / 8;
    const std::size_t padding = bitmap.BytesPerLine() - used;
    if (padding == 0) return;
    for (int y = 0; y < bitmap.Height(); ++y) std::memset(bitmap.ScanLine(y) + used, 0, padding);
}

}  // namespace

std::size_t RowStride(int width, int bitsPerPixel) {
    const std::uint64_t bits = static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(bitsPerPixel);
    const std::uint64_t stride = (bits + 31) / 32 * 4;
    if (stride > std::numeric_limits<std::uint32_t>::max()) throw EOutOfResources(SPictureTooLarge);
    return static_cast<std::size_t>(stride);
}

TBitmap::TBitmap(int width, int height, TPixelFormat format) {
    Allocate(width, height, format);
    palette_ = DefaultPalette(format);
}

TBitmap::TBitmap(int width, int height, TPixelFormat format, TOverwriteAll) {
    Allocate(width, height, format, PixelBuffer::TStart::Unset);
    palette_ = DefaultPalette(format);
}

void TBitmap::Allocate(int width, int height, TPixelFormat format, PixelBuffer::TStart start) {
    if (width < 0 || height < 0)
        throw EInvalidGraphicOperation(VISTREL_TRANSLATE_NOOP("Messages", "Invalid picture size"));
    const std::size_t stride = RowStride(width, BitsPerPixel(format));
    if (height > 0 && stride > std::numeric_limits<std::size_t>::max() / static_cast<std::size_t>(height))
        throw EOutOfResources(SPictureTooLarge);
    pixels_ = PixelBuffer(stride * static_cast<std::size_t>(height), start);
    width_ = width;
    height_ = height;
    format_ = format;
    stride_ = stride;
}

void TBitmap::SetPixelFormat(TPixelFormat format) {
    if (format == pfCustom) throw EInvalidGraphicOperation(SUnsupportedPixelFormat);
    if (SameLayout(format, format_)) {
        format_ = format;
        return;
    }
    if (RowStride(width_, BitsPerPixel(format)) <= stride_) return ConvertInPlace(format);
    // Every byte of every row, padding included, is written below, so the new pixels need not
    // be zeroed first.
    TBitmap converted(width_, height_, format, TOverwriteAll{});
    ConvertRows(*this, format, converted.palette_, converted.pixels_.data(), converted.stride_);
    ZeroPadding(converted);
    *this = std::move(converted);
}

// Rows no longer than before are written over the old ones from the top down: each new row ends
// before the next old row begins, and within a row each pixel lands no later than it was. So a
// screen grab becomes 24 bits without a second picture's memory.
void TBitmap::ConvertInPlace(TPixelFormat format) {
    TPalette palette = DefaultPalette(format);
    const std::size_t stride = RowStride(width_, BitsPerPixel(format));
    ConvertRows(*this, format, palette, pixels_.data(), stride);
    pixels_.Shrink(stride * static_cast<std::size_t>(height_));
    format_ = format;
    stride_ = stride;
    palette_ = std::move(palette);
    ZeroPadding(*this);
}

// Writes the bitmap's rows in the format into rows stride apart from pixels; each old row is
// read whole before its new row is written.
void TBitmap::ConvertRows(const TBitmap& source, TPixelFormat format, const TPalette& palette, std::uint8_t* pixels,
                          std::size_t stride) {
    if (Is32Bit(source.format_) && Converts32BitRows(format)) {
        for (int y = 0; y < source.height_; ++y)
            Convert32BitRow(format, source.ScanLine(y), source.width_, pixels + stride * static_cast<std::size_t>(y));
        return;
    }
    TRowPacker packer(format, palette);
    std::vector<TRGB> colours(source.width_);
    for (int y = 0; y < source.height_; ++y) {
        UnpackRow(source.format_, source.palette_, source.ScanLine(y), source.width_, colours.data());
        packer.Pack(colours.data(), source.width_, pixels + stride * static_cast<std::size_t>(y));
    }
}

void TBitmap::SetMonochrome(bool monochrome) {
    if (!monochrome || format_ == pf1bit) return;
    TBitmap converted(width_, height_, pf1bit);
    TRowPacker packer(pf1bit, converted.palette_);
    std::vector<TRGB> colours(width_);
    for (int y = 0; y < height_; ++y) {
        UnpackRow(format_, palette_, ScanLine(y), width_, colours.data());
        for (TRGB& c : colours) c = (c == White) ? White : TRGB{};
        packer.Pack(colours.data(), width_, converted.ScanLine(y));
    }
    *this = std::move(converted);
}

void TBitmap::SetPalette(TPalette palette) {
    if (palette.size() > PaletteCapacity(format_)) palette.resize(PaletteCapacity(format_));
    palette_ = std::move(palette);
}

std::uint8_t* TBitmap::ScanLine(int y) {
    if (y < 0 || y >= height_)
        throw EInvalidGraphicOperation(VISTREL_TRANSLATE_NOOP("Messages", "Scan line index out of range"));
    return pixels_.data() + stride_ * static_cast<std::size_t>(y);
}

const std::uint8_t* TBitmap::ScanLine(int y) const { return const_cast<TBitmap*>(this)->ScanLine(y); }

TRGB TBitmap::Pixel(int x, int y) const {
    if (x < 0 || x >= width_)
        throw EInvalidGraphicOperation(VISTREL_TRANSLATE_NOOP("Messages", "Pixel index out of range"));
    const std::uint8_t* row = ScanLine(y);
    // Unpack just the byte group that holds pixel x.
    const int bits = BitsPerPixel(format_);
    const int first = bits < 8 ? x / (8 / bits) * (8 / bits) : x;
    TRGB colours[8];
    UnpackRow(format_, palette_, row + static_cast<std::size_t>(first) * bits / 8, x - first + 1, colours);
    return colours[x - first];
}

void TBitmap::LoadFromStream(TStream& stream) { *this = ReadBmp(stream); }

void TBitmap::SaveToStream(TStream& stream) const { WriteBmp(*this, stream); }

}  // namespace vistrel
