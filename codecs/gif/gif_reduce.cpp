// SPDX-License-Identifier: MIT
#include "codecs/gif/gif_reduce.h"

#include <cstring>
#include <utility>
#include <vector>

#include "base/bmp.h"
#include "base/exceptions.h"
#include "base/messages.h"
#include "base/pixel_rows.h"
#include "codecs/gif/gif_reduce_methods.h"

namespace vistrel {

TReductionMethod DefaultReductionMethod = rmPopularity;

namespace gif_reduce {

std::unique_ptr<TMemoryStream> BeginDIB(const TBmpHeader& header, const TDIBPalette& palette) {
    auto stream = std::make_unique<TMemoryStream>();
    WriteBmpHeader(header, *stream);
    stream->WriteBuffer(palette.data(), header.ColourTableBytes);
    return stream;
}

TWorkingPicture::TWorkingPicture(const TBitmap& bitmap)
    : Width(bitmap.Width()),
      Height(bitmap.Height()),
      Stride24(RowStride(Width, 24)),
      Stride8(RowStride(Width, 8)),
      Bits(Stride24 * static_cast<std::size_t>(Height)) {
    const TPixelFormat format = bitmap.PixelFormat();
    std::vector<TRGB> colours(format == pf24bit || format == pf32bit || format == pfDevice ? 0 : Width);
    for (int y = 0; y < Height; ++y) {
        const std::uint8_t* in = bitmap.ScanLine(y);
        std::uint8_t* out = Bits.data() + Stride24 * static_cast<std::size_t>(Height - 1 - y);
        if (format == pf24bit) {
            std::memcpy(out, in, 3 * static_cast<std::size_t>(Width));
        } else if (format == pf32bit || format == pfDevice) {
            // The screen grab's own format: the hot path of a GIF save.
            for (int x = 0; x < Width; ++x, in += 4, out += 3) {
                out[0] = in[0];
                out[1] = in[1];
                out[2] = in[2];
            }
        } else {
            UnpackRow(format, bitmap.Palette(), in, Width, colours.data());
            for (const TRGB& c : colours) {
                *out++ = c.Blue;
                *out++ = c.Green;
                *out++ = c.Red;
            }
        }
    }
}

}  // namespace gif_reduce

namespace {

using namespace gif_reduce;

const char* const SNotImplemented = VISTREL_TRANSLATE_NOOP("Messages", "Функция не реализована");

// The output's headers: no resolution, and room for all 2^bits palette entries.
TBmpHeader DIBHeader(const TBitmap& bitmap, TPixelFormat target) {
    const int bits = BitsPerPixel(target);
    return {bitmap.Width(), bitmap.Height(), bits, false, std::uint32_t{sizeof(TRGBQuad)} << bits, 0, 0};
}

// A bitmap already in a palette format, as it is. Its palette is padded to 2^bits entries so
// that a reader (the GIF encoder) can always take the whole colour table from offset 54, and
// colours used is 0 because every one of those entries is there.
std::unique_ptr<TMemoryStream> WritePaletted(const TBitmap& bitmap, const TBmpHeader& header) {
    TDIBPalette palette;
    palette.fill(GreyQuad);
    const TPalette& own = bitmap.Palette();
    for (std::size_t i = 0; i < own.size() && i < palette.size(); ++i)
        palette[i] = {own[i].peBlue, own[i].peGreen, own[i].peRed, 0};
    auto stream = BeginDIB(header, palette);
    const std::size_t used = (static_cast<std::size_t>(header.Width) * header.Bits + 7) / 8;
    std::vector<std::uint8_t> row(static_cast<std::size_t>(header.Stride()), 0);
    for (int y = header.Height - 1; y >= 0; --y) {
        std::memcpy(row.data(), bitmap.ScanLine(y), used);
        stream->WriteBuffer(row.data(), row.size());
    }
    stream->SetPosition(0);
    return stream;
}

// 8 bits by the method's palette builder and pixel mapper, over the working picture.
TReducedPicture Reduce(const TBitmap& bitmap, TReductionMethod method) {
    if (method > rmGrayscale) throw EInvalidGraphicOperation(SNotImplemented);
    if (method == rmPopularity) return Popularity(bitmap);
    TWorkingPicture picture(bitmap);
    TReducedPicture reduced;
    reduced.Width = picture.Width;
    reduced.Height = picture.Height;
    TDIBPalette& palette = reduced.Palette;
    switch (method) {
    case rmPopularity: break;  // above
    case rmMedianCut: reduced.ColoursUsed = static_cast<std::uint32_t>(Quantize(picture, palette)); break;
    case rmUniform784:
        TruncPal7R8G4B(palette);
        Trunc7R8G4B(picture);
        reduced.ColoursUsed = Uniform784Colours;
        break;
    case rmUniform666:
        TruncPal6R6G6B(palette);
        Trunc6R6G6B(picture);
        reduced.ColoursUsed = Uniform666Colours;
        break;
    case rmTripel:
        TripelPal(palette);
        Tripel(picture);
        break;
    case rmGrayscale:
        GrayPal(palette);
        Grayscale(picture);
        break;
    }
    // The 8-bit rows lie at the start of the working picture.
    picture.Bits.Shrink(reduced.Stride() * static_cast<std::size_t>(reduced.Height));
    reduced.Rows = std::move(picture.Bits);
    return reduced;
}

std::unique_ptr<TMemoryStream> WriteReduced(const TReducedPicture& reduced, TBmpHeader header) {
    header.ColoursUsed = reduced.ColoursUsed;
    auto stream = BeginDIB(header, reduced.Palette);
    stream->WriteBuffer(reduced.Rows.data(), static_cast<std::size_t>(header.ImageSize()));
    stream->SetPosition(0);
    return stream;
}

}  // namespace

TReducedPicture ReduceTo8Bits(const TBitmap& bitmap, TReductionMethod method) {
    if (bitmap.Empty()) throw EInvalidGraphic(SInvalidBitmap);
    CheckBmpSize(DIBHeader(bitmap, pf8bit));
    return Reduce(bitmap, method);
}

std::unique_ptr<TMemoryStream> ReduceToDIBStream(const TBitmap& bitmap, TPixelFormat target, TReductionMethod method) {
    if (bitmap.Empty()) throw EInvalidGraphic(SInvalidBitmap);
    // A 24-bit target has no palette to reduce to, so it is refused like any other.
    if (target != pf1bit && target != pf4bit && target != pf8bit) throw EInvalidGraphicOperation(SNotImplemented);
    const TBmpHeader header = DIBHeader(bitmap, target);
    CheckBmpSize(header);

    if (bitmap.PixelFormat() == target && method != rmGrayscale) return WritePaletted(bitmap, header);
    if (target != pf8bit) {
        TBitmap converted = bitmap;
        converted.SetPixelFormat(target);
        return WritePaletted(converted, header);
    }
    return WriteReduced(Reduce(bitmap, method), header);
}

}  // namespace vistrel
