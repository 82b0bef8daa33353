// SPDX-License-Identifier: MIT
#include <spng.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/graphics.h"
#include "codecs/png/png_image.h"

namespace vistrel {
namespace {

// Text, colour profiles and other chunks we do not use may take this much memory in all,
// decompressed; a file that asks for more is refused.
constexpr std::size_t MaxChunkCache = 16 * 1024 * 1024;
constexpr std::size_t MaxChunkSize = MaxChunkCache;  // any one chunk but the image data
constexpr std::uint8_t Opaque = 255;
constexpr std::uint8_t Signature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
constexpr std::size_t SizeFieldsEnd = 24;  // signature, IHDR length and type, width, height
constexpr std::size_t WidthAt = 16, HeightAt = 20;

struct TContextFree {
    void operator()(spng_ctx* ctx) const { spng_ctx_free(ctx); }
};
using TContext = std::unique_ptr<spng_ctx, TContextFree>;

[[noreturn]] void Refuse(TText reason) { throw EPNGError(TMessage{{SPNGReadError}, std::move(reason)}); }

// Too many pixels, with the picture's size.
[[noreturn]] void RefuseSize(std::int64_t width, std::int64_t height) {
    throw EPNGError(TMessage{
        {SPNGReadError}, {SPNGTooLarge}, TText::Shown(std::to_string(width) + " x " + std::to_string(height))});
}

[[noreturn]] void Fail(int err) {
    switch (err) {
    case SPNG_ESIGNATURE: Refuse({SPNGNotPNG});
    case SPNG_IO_EOF:
    case SPNG_IO_ERROR:
    case SPNG_EOF:
    case SPNG_EIDAT_TOO_SHORT: Refuse({SPNGTruncated});
    case SPNG_ECHUNK_CRC: Refuse({SPNGBadChecksum});
    case SPNG_EMEM: throw std::bad_alloc();
    default: Refuse(TText::Shown(spng_strerror(err)));
    }
}

void Check(int err) {
    if (err != SPNG_OK) Fail(err);
}

// Alpha drawn over white, rounded to the nearest step.
std::uint8_t OverWhite(std::uint8_t value, std::uint8_t alpha) {
    return static_cast<std::uint8_t>((value * alpha + Opaque * (Opaque - alpha) + Opaque / 2) / Opaque);
}

// How decoded rows become bitmap rows.
enum class TRowKind { Indices, TwoBitIndices, Rgb, Rgba };

struct TPlan {
    TRowKind kind;
    int fmt;    // libspng's output format
    int flags;  // libspng's decode flags
    TPixelFormat format;
};

// The tRNS chunk, when the file has one.
std::optional<spng_trns> Transparency(spng_ctx* ctx) {
    spng_trns trns{};
    const int err = spng_get_trns(ctx, &trns);
    if (err == SPNG_ECHUNKAVAIL) return std::nullopt;
    Check(err);
    return trns;
}

TPixelFormat IndexFormat(int depth) {
    switch (depth) {
    case 1: return pf1bit;
    case 8: return pf8bit;
    default: return pf4bit;  // 2 and 4 bits
    }
}

TPlan PlanFor(spng_ctx* ctx, const spng_ihdr& ihdr) {
    const bool indexed = ihdr.color_type == SPNG_COLOR_TYPE_INDEXED;
    const bool grey = ihdr.color_type == SPNG_COLOR_TYPE_GRAYSCALE && ihdr.bit_depth <= 8;
    if (indexed || grey) {
        const TRowKind kind = ihdr.bit_depth == 2 ? TRowKind::TwoBitIndices : TRowKind::Indices;
        return {kind, SPNG_FMT_PNG, 0, IndexFormat(ihdr.bit_depth)};
    }
    if (ihdr.color_type == SPNG_COLOR_TYPE_TRUECOLOR && ihdr.bit_depth == 8 && !Transparency(ctx))
        return {TRowKind::Rgb, SPNG_FMT_RGB8, 0, pf24bit};
    return {TRowKind::Rgba, SPNG_FMT_RGBA8, SPNG_DECODE_TRNS, pf24bit};
}

TPalette PaletteOf(spng_ctx* ctx) {
    spng_plte plte{};
    Check(spng_get_plte(ctx, &plte));
    const std::optional<spng_trns> trns = Transparency(ctx);
    TPalette palette(plte.n_entries);
    for (std::uint32_t i = 0; i < plte.n_entries; ++i) {
        const spng_plte_entry& e = plte.entries[i];
        const std::uint8_t alpha = trns && i < trns->n_type3_entries ? trns->type3_alpha[i] : Opaque;
        palette[i] = {OverWhite(e.red, alpha), OverWhite(e.green, alpha), OverWhite(e.blue, alpha), 0};
    }
    return palette;
}

// The grey levels of the depth, evenly from black to white; the one grey tRNS names is white.
TPalette GreyPalette(spng_ctx* ctx, int depth) {
    const int levels = 1 << depth;
    TPalette palette(levels);
    for (int i = 0; i < levels; ++i) {
        const auto v = static_cast<std::uint8_t>(i * Opaque / (levels - 1));
        palette[i] = {v, v, v, 0};
    }
    if (const std::optional<spng_trns> trns = Transparency(ctx); trns && trns->gray < levels)
        palette[trns->gray] = {Opaque, Opaque, Opaque, 0};
    return palette;
}

// Four 2-bit pixels a byte become two 4-bit ones; the nibbles keep their order.
void WidenTwoBit(const std::uint8_t* in, std::uint8_t* out, int width) {
    for (int x = 0; x < width; ++x) {
        const unsigned index = in[x >> 2] >> (6 - 2 * (x & 3)) & 3;
        if (x & 1)
            out[x >> 1] |= static_cast<std::uint8_t>(index);
        else
            out[x >> 1] = static_cast<std::uint8_t>(index << 4);
    }
}

void SwapRedAndBlue(std::uint8_t* pixels, int width) {
    for (int x = 0; x < width; ++x, pixels += 3) std::swap(pixels[0], pixels[2]);
}

void ConvertRow(TRowKind kind, const std::uint8_t* in, std::size_t inBytes, std::uint8_t* out, int width) {
    switch (kind) {
    case TRowKind::Indices: std::memcpy(out, in, inBytes); break;
    case TRowKind::TwoBitIndices: WidenTwoBit(in, out, width); break;
    case TRowKind::Rgb:
        for (int x = 0; x < width; ++x, in += 3, out += 3) {
            out[0] = in[2];
            out[1] = in[1];
            out[2] = in[0];
        }
        break;
    case TRowKind::Rgba:
        for (int x = 0; x < width; ++x, in += 4, out += 3) {
            out[0] = OverWhite(in[2], in[3]);
            out[1] = OverWhite(in[1], in[3]);
            out[2] = OverWhite(in[0], in[3]);
        }
        break;
    }
}

std::uint32_t LoadBE(const std::uint8_t* at) {
    return std::uint32_t{at[0]} << 24 | std::uint32_t{at[1]} << 16 | std::uint32_t{at[2]} << 8 | at[3];
}

// Ahead of libspng, which checks sizes against limits of its own: a file that is no PNG at all
// is named so, and a picture above our limit is refused with its size.
void CheckStart(const std::uint8_t* data, std::size_t size) {
    if (size > 0 && std::memcmp(data, Signature, std::min(size, sizeof Signature)) != 0) Refuse({SPNGNotPNG});
    if (size < SizeFieldsEnd) Refuse({SPNGTruncated});
    const std::uint32_t width = LoadBE(data + WidthAt), height = LoadBE(data + HeightAt);
    if (std::uint64_t{width} * height > MaxPicturePixels) RefuseSize(width, height);
    CheckPixelBudget(width, height);
}

// Rows come one at a time and go straight into the bitmap; an interlaced picture is complete
// only after its last pass, so it is decoded whole first.
void DecodeRows(spng_ctx* ctx, const spng_ihdr& ihdr, const TPlan& plan, TBitmap& bitmap) {
    std::size_t imageBytes = 0;
    Check(spng_decoded_image_size(ctx, plan.fmt, &imageBytes));
    const std::size_t rowBytes = imageBytes / ihdr.height;
    const int width = static_cast<int>(ihdr.width);
    if (ihdr.interlace_method != SPNG_INTERLACE_NONE) {
        std::vector<std::uint8_t> image(imageBytes);
        Check(spng_decode_image(ctx, image.data(), imageBytes, plan.fmt, plan.flags));
        for (int y = 0; y < bitmap.Height(); ++y)
            ConvertRow(plan.kind, &image[y * rowBytes], rowBytes, bitmap.ScanLine(y), width);
        return;
    }
    Check(spng_decode_image(ctx, nullptr, 0, plan.fmt, plan.flags | SPNG_DECODE_PROGRESSIVE));
    // Rows of our own layout's size are decoded in place, saving a copy of every row.
    const bool inPlace = plan.kind == TRowKind::Indices || plan.kind == TRowKind::Rgb;
    std::vector<std::uint8_t> row(inPlace ? 0 : rowBytes);
    for (int y = 0; y < bitmap.Height(); ++y) {
        std::uint8_t* line = bitmap.ScanLine(y);
        const int err = spng_decode_row(ctx, inPlace ? line : row.data(), rowBytes);
        if (err != SPNG_OK && err != SPNG_EOI) Fail(err);
        if (plan.kind == TRowKind::Rgb)
            SwapRedAndBlue(line, width);
        else if (!inPlace)
            ConvertRow(plan.kind, row.data(), rowBytes, line, width);
    }
}

}  // namespace

namespace {

TBitmap Decode(spng_ctx* ctx) {
    Check(spng_set_chunk_limits(ctx, MaxChunkSize, MaxChunkCache));
    spng_ihdr ihdr{};
    Check(spng_get_ihdr(ctx, &ihdr));
    const TPlan plan = PlanFor(ctx, ihdr);

    TBitmap bitmap(static_cast<int>(ihdr.width), static_cast<int>(ihdr.height), plan.format);
    if (ihdr.color_type == SPNG_COLOR_TYPE_INDEXED)
        bitmap.SetPalette(PaletteOf(ctx));
    else if (plan.format != pf24bit)
        bitmap.SetPalette(GreyPalette(ctx, ihdr.bit_depth));
    DecodeRows(ctx, ihdr, plan, bitmap);
    // The rest of the file too, up to IEND: the last image data chunk's checksum comes only there.
    Check(spng_decode_chunks(ctx));
    return bitmap;
}

// libspng's reads from a stream; no exception may pass through libspng.
int ReadFromStream(spng_ctx*, void* user, void* destination, std::size_t length) {
    try {
        return static_cast<TStream*>(user)->Read(destination, length) == length ? 0 : SPNG_IO_EOF;
    } catch (const std::exception&) {
        return SPNG_IO_ERROR;
    }
}

}  // namespace

TBitmap DecodePNG(const std::uint8_t* data, std::size_t size) {
    CheckStart(data, size);
    const TContext ctx(spng_ctx_new(0));
    if (!ctx) throw std::bad_alloc();
    Check(spng_set_png_buffer(ctx.get(), data, size));
    return Decode(ctx.get());
}

// Read as libspng asks, so that nothing after the end of the picture is read.
TBitmap DecodePNG(TStream& stream) {
    std::uint8_t start[SizeFieldsEnd];
    const std::uint64_t position = stream.Position();
    CheckStart(start, stream.Read(start, sizeof start));
    stream.SetPosition(position);
    const TContext ctx(spng_ctx_new(0));
    if (!ctx) throw std::bad_alloc();
    Check(spng_set_png_stream(ctx.get(), ReadFromStream, &stream));
    return Decode(ctx.get());
}

void TPNGBitmap::LoadFromStream(TStream& stream) {
    if (auto* memory = dynamic_cast<TMemoryStream*>(&stream)) {
        const std::size_t start = std::min(memory->Position(), memory->Size());
        TBitmap::operator=(DecodePNG(memory->Memory() + start, memory->Size() - start));
        return;
    }
    TBitmap::operator=(DecodePNG(stream));
}

}  // namespace vistrel
