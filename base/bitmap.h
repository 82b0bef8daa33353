// SPDX-License-Identifier: MIT
// bitmap: TBitmap, our device-independent bitmap in BMP row layout.
#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "base/graphics.h"
#include "base/pixel_buffer.h"

namespace vistrel {

// A device-independent bitmap: rows top first, each padded to a multiple of four bytes as in a
// BMP file. Palette formats (1, 4, 8 bits) carry a palette; the others do not. Streams are BMP.
class TBitmap : public TGraphic {
public:
    TBitmap() = default;
    TBitmap(int width, int height, TPixelFormat format = pf24bit);
    // For readers that write every byte of every row, padding included: the pixels start unset
    // rather than zeroed, which saves a pass over the whole picture.
    struct TOverwriteAll {};
    TBitmap(int width, int height, TPixelFormat format, TOverwriteAll);

    int Width() const override { return width_; }
    int Height() const override { return height_; }

    TPixelFormat PixelFormat() const { return format_; }
    // Converts the pixels; palette formats get their standard palette (see palettes.h) and the
    // nearest colour of it for each pixel. A format of no more bytes a row converts in place.
    void SetPixelFormat(TPixelFormat format);

    // True for a one-bit bitmap. Setting it redraws the picture in one bit where only pure
    // white stays white and every other colour becomes black.
    bool Monochrome() const { return format_ == pf1bit; }
    void SetMonochrome(bool monochrome);

    const TPalette& Palette() const { return palette_; }
    // Entries beyond what the pixel format can index are dropped.
    void SetPalette(TPalette palette);

    std::size_t BytesPerLine() const { return stride_; }
    std::uint8_t* ScanLine(int y);
    const std::uint8_t* ScanLine(int y) const;

    // The colour of one pixel whatever the format; indices outside the palette read as black.
    TRGB Pixel(int x, int y) const;

    void Assign(const TBitmap& source) { *this = source; }
    void AssignTo(TBitmap& target) const override { target = *this; }
    void MoveTo(TBitmap& target) override {
        if (&target != this) target = std::move(*this);
    }

    void LoadFromStream(TStream& stream) override;
    void SaveToStream(TStream& stream) const override;

private:
    void Allocate(int width, int height, TPixelFormat format, PixelBuffer::TStart start = PixelBuffer::TStart::Zeroed);
    void ConvertInPlace(TPixelFormat format);
    static void ConvertRows(const TBitmap& source, TPixelFormat format, const TPalette& palette, std::uint8_t* pixels,
                            std::size_t stride);

    int width_ = 0;
    int height_ = 0;
    TPixelFormat format_ = pf24bit;
    std::size_t stride_ = 0;
    TPalette palette_;
    PixelBuffer pixels_;
};

// Bytes in one row of width pixels at bitsPerPixel, padded to four bytes; throws
// EOutOfResources when the row or the whole picture could not be addressed.
std::size_t RowStride(int width, int bitsPerPixel);

}  // namespace vistrel
