// SPDX-License-Identifier: MIT
#include "base/bmp.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <limits>
#include <vector>

#include "base/byte_order.h"
#include "base/exceptions.h"

namespace vistrel {
namespace {

using namespace bmp_format;

constexpr std::uint16_t Signature = 0x4D42;  // "BM"
constexpr std::uint32_t CoreHeaderSize = 12;
constexpr std::uint32_t Os2ShortHeaderSize = 16;
constexpr std::uint32_t V2HeaderSize = 52;  // the three colour masks
constexpr std::uint32_t V3HeaderSize = 56;  // and the alpha mask
constexpr std::uint32_t Os2HeaderSize = 64;
constexpr std::uint32_t V4HeaderSize = 108;
constexpr std::uint32_t V5HeaderSize = 124;
constexpr std::uint32_t MaskBytes = 12;
constexpr std::uint32_t AlphaMaskBytes = 16;

constexpr std::uint32_t Rgb565[3] = {0xF800, 0x07E0, 0x001F};
constexpr std::uint32_t Rgb555[3] = {0x7C00, 0x03E0, 0x001F};
constexpr std::uint32_t Rgb888[3] = {0xFF0000, 0x00FF00, 0x0000FF};

// ---- writing ----

// The palette as blue, green, red, 0 for each entry, or the masks of 5-6-5 bit fields.
std::vector<std::uint8_t> ColourTable(const TBitmap& bitmap) {
    std::vector<std::uint8_t> table;
    if (bitmap.PixelFormat() == pf16bit) {
        for (std::uint32_t m : Rgb565) AppendDWordLE(table, m);
    } else if (BitsPerPixel(bitmap.PixelFormat()) <= 8) {
        for (const TPaletteEntry& e : bitmap.Palette()) table.insert(table.end(), {e.peBlue, e.peGreen, e.peRed, 0});
    }
    return table;
}

// A grabbed screen may carry anything in the filler byte; the file says 0. Each pixel is
// copied as one number with the filler's bits masked off, which the compiler turns into wide
// moves; a store per byte made this copy several times slower than the rest of the save.
void CopyWithZeroFiller(const std::uint8_t* pixels, std::size_t size, std::uint8_t* out) {
    // The filler is the fourth byte in memory, so where it sits in the number depends on the
    // byte order.
    constexpr std::uint32_t ColourBytes = std::endian::native == std::endian::little ? 0x00FFFFFF : 0xFFFFFF00;
    for (std::size_t i = 0; i < size; i += 4) {
        std::uint32_t pixel;
        std::memcpy(&pixel, pixels + i, sizeof pixel);
        pixel &= ColourBytes;
        std::memcpy(out + i, &pixel, sizeof pixel);
    }
}

void WriteRows(const TBitmap& bitmap, TStream& stream) {
    const std::size_t stride = bitmap.BytesPerLine();
    if (BitsPerPixel(bitmap.PixelFormat()) != 32) {
        std::vector<const std::uint8_t*> rows;
        for (int y = bitmap.Height() - 1; y >= 0; --y) rows.push_back(bitmap.ScanLine(y));
        return stream.WriteRows(rows.data(), rows.size(), stride);
    }
    std::vector<std::uint8_t> row(stride);
    for (int y = bitmap.Height() - 1; y >= 0; --y) {
        CopyWithZeroFiller(bitmap.ScanLine(y), stride, row.data());
        stream.WriteBuffer(row.data(), stride);
    }
}

// ---- reading ----

[[noreturn]] void Invalid() { throw EInvalidGraphic(SInvalidBitmap); }

void Require(bool valid) {
    if (!valid) Invalid();
}

std::int32_t IntAt(const std::uint8_t* p) { return static_cast<std::int32_t>(LoadDWordLE(p)); }

bool Os2(const TBmpInfo& info) {
    return info.headerSize == CoreHeaderSize || info.headerSize == Os2ShortHeaderSize ||
           info.headerSize == Os2HeaderSize;
}

bool KnownHeaderSize(std::uint32_t size) {
    for (std::uint32_t known : {CoreHeaderSize, Os2ShortHeaderSize, InfoHeaderSize, V2HeaderSize, V3HeaderSize,
                                Os2HeaderSize, V4HeaderSize, V5HeaderSize})
        if (size == known) return true;
    return false;
}

void ParseInfoHeader(const std::uint8_t* h, TBmpInfo& info) {
    if (info.headerSize == CoreHeaderSize) {
        info.width = LoadWordLE(h + 4);
        info.height = LoadWordLE(h + 6);
        info.planes = LoadWordLE(h + 8);
        info.bits = LoadWordLE(h + 10);
        info.paletteEntrySize = 3;
        return;
    }
    info.width = IntAt(h + 4);
    info.height = IntAt(h + 8);
    info.planes = LoadWordLE(h + 12);
    info.bits = LoadWordLE(h + 14);
    if (info.headerSize == Os2ShortHeaderSize) return;
    info.compression = LoadDWordLE(h + 16);
    info.coloursUsed = LoadDWordLE(h + 32);
    if (info.headerSize >= V2HeaderSize && !Os2(info))
        for (int i = 0; i < 3; ++i) info.masks[i] = LoadDWordLE(h + 40 + 4 * i);
}

bool CompressionFits(const TBmpInfo& info) {
    switch (info.compression) {
    case BiRgb: return true;
    case BiRle8: return info.bits == 8;
    case BiRle4: return info.bits == 4;
    // OS/2 uses 3 for its own Huffman coding, which we do not read.
    case BiBitFields:
    case BiAlphaBitFields: return (info.bits == 16 || info.bits == 32) && !Os2(info);
    default: return false;
    }
}

void CheckMasks(std::uint32_t (&masks)[3], int bits) {
    // Mask bits above a 16-bit pixel can never be set, so they count for nothing.
    if (bits == 16)
        for (std::uint32_t& m : masks) m &= 0xFFFF;
    Require(masks[0] != 0 && masks[1] != 0 && masks[2] != 0);
    Require((masks[0] & masks[1]) == 0 && (masks[0] & masks[2]) == 0 && (masks[1] & masks[2]) == 0);
}

void CheckInfo(TBmpInfo& info) {
    Require(info.planes == 1);
    Require(info.bits == 1 || info.bits == 4 || info.bits == 8 || info.bits == 16 || info.bits == 24 ||
            info.bits == 32);
    Require(CompressionFits(info));
    Require(info.width > 0 && info.height != 0);
    Require(!(info.TopDown() && info.Rle()));
    // Width and height are at most 2^31 here, so the product cannot overflow; under the limit
    // neither can any row or picture byte count computed in 64 bits.
    Require(info.width * info.Rows() <= MaxPicturePixels);
    CheckPixelBudget(info.width, info.Rows());
    if (info.HasMasks()) CheckMasks(info.masks, info.bits);
    Require(info.pixelOffset >= info.paletteOffset);
}

// The headers as read(buffer, count) hands them over, in file order; read throws EReadError
// when the bytes run out.
template <typename Read>
TBmpInfo ParseHeaders(Read read) {
    TBmpInfo info;
    std::uint8_t file[FileHeaderSize];
    read(file, sizeof file);
    Require(LoadWordLE(file) == Signature);
    info.pixelOffset = LoadDWordLE(file + 10);

    std::uint8_t header[V5HeaderSize];
    read(header, 4);
    info.headerSize = LoadDWordLE(header);
    Require(KnownHeaderSize(info.headerSize));
    read(header + 4, info.headerSize - 4);
    ParseInfoHeader(header, info);
    info.paletteOffset = FileHeaderSize + info.headerSize;

    if (info.headerSize == InfoHeaderSize && info.HasMasks()) {
        std::uint8_t masks[AlphaMaskBytes];
        const std::uint32_t size = info.compression == BiAlphaBitFields ? AlphaMaskBytes : MaskBytes;
        read(masks, size);
        for (int i = 0; i < 3; ++i) info.masks[i] = LoadDWordLE(masks + 4 * i);
        info.paletteOffset += size;
    }
    return info;
}

TBmpInfo ReadInfo(TStream& stream) {
    TBmpInfo info = ParseHeaders([&](std::uint8_t* to, std::size_t count) { stream.ReadBuffer(to, count); });
    CheckInfo(info);
    return info;
}

// The colour table of a palette format: as many entries as the header says (0 meaning all),
// but never more than the pixels can index or than fit before the pixels.
TPalette ReadPalette(TStream& stream, const TBmpInfo& info) {
    const std::uint64_t capacity = std::uint64_t{1} << info.bits;
    const std::uint64_t room = (info.pixelOffset - info.paletteOffset) / info.paletteEntrySize;
    const std::uint64_t declared = info.coloursUsed == 0 ? capacity : info.coloursUsed;
    const std::size_t count = static_cast<std::size_t>(std::min({declared, capacity, room}));
    Require(count > 0);

    std::uint8_t bytes[256 * 4];
    stream.ReadBuffer(bytes, count * info.paletteEntrySize);
    TPalette palette(count);
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint8_t* e = bytes + i * info.paletteEntrySize;
        palette[i] = {e[2], e[1], e[0], 0};
    }
    return palette;
}

bool SameMasks(const std::uint32_t (&a)[3], const std::uint32_t (&b)[3]) { return std::equal(a, a + 3, b); }

// The file's own layout where a bitmap format has it; other masks are widened to 24 bits.
TPixelFormat ResultFormat(const TBmpInfo& info) {
    switch (info.bits) {
    case 1: return pf1bit;
    case 4: return pf4bit;
    case 8: return pf8bit;
    case 16:
        if (!info.HasMasks() || SameMasks(info.masks, Rgb555)) return pf15bit;
        return SameMasks(info.masks, Rgb565) ? pf16bit : pf24bit;
    case 24: return pf24bit;
    default: return !info.HasMasks() || SameMasks(info.masks, Rgb888) ? pf32bit : pf24bit;
    }
}

std::uint64_t RowIndex(const TBmpInfo& info, std::int64_t fileRow) {
    return info.TopDown() ? fileRow : info.Rows() - 1 - fileRow;
}

// Skips a row's padding; the last row of a file may lack its padding without loss.
void SkipPadding(TStream& stream, const TBmpInfo& info) {
    const std::uint64_t next = stream.Position() + (info.Stride() - info.RowBytes());
    stream.SetPosition(std::min(next, stream.Size()));
}

// Straight into the bitmap's rows, which a file stream fills without a copy in between.
void CopyRows(TStream& stream, const TBmpInfo& info, TBitmap& bitmap) {
    std::vector<std::uint8_t*> rows(static_cast<std::size_t>(info.Rows()));
    for (std::size_t i = 0; i < rows.size(); ++i) rows[i] = bitmap.ScanLine(static_cast<int>(RowIndex(info, i)));
    stream.ReadRows(rows.data(), rows.size(), static_cast<std::size_t>(info.RowBytes()), info.Stride());
    SkipPadding(stream, info);
}

// One colour channel of a bit-field pixel, scaled to 8 bits. The value's bits are a subset of
// max_'s, even for a mask with gaps, so the result fits a byte.
class TChannel {
public:
    explicit TChannel(std::uint32_t mask) : mask_(mask), shift_(std::countr_zero(mask)), max_(mask >> shift_) {}
    std::uint8_t operator()(std::uint32_t pixel) const {
        const std::uint64_t v = (pixel & mask_) >> shift_;
        return static_cast<std::uint8_t>((v * 255 + max_ / 2) / max_);
    }

private:
    std::uint32_t mask_;
    int shift_;
    std::uint64_t max_;
};

void ReadMaskedRows(TStream& stream, const TBmpInfo& info, TBitmap& bitmap) {
    // A fixed chunk, so that a very wide row needs no second row-sized buffer.
    constexpr std::size_t ChunkPixels = 4096;
    const std::size_t bytesPerPixel = static_cast<std::size_t>(info.bits) / 8;
    const TChannel red(info.masks[0]), green(info.masks[1]), blue(info.masks[2]);
    std::array<std::uint8_t, ChunkPixels * 4> chunk;
    for (std::int64_t i = 0; i < info.Rows(); ++i) {
        std::uint8_t* out = bitmap.ScanLine(static_cast<int>(RowIndex(info, i)));
        for (std::size_t x = 0; x < static_cast<std::size_t>(info.width); x += ChunkPixels) {
            const std::size_t n = std::min<std::size_t>(ChunkPixels, info.width - x);
            stream.ReadBuffer(chunk.data(), n * bytesPerPixel);
            for (std::size_t k = 0; k < n; ++k, out += 3) {
                const std::uint8_t* p = chunk.data() + k * bytesPerPixel;
                const std::uint32_t pixel = bytesPerPixel == 2 ? LoadWordLE(p) : LoadDWordLE(p);
                out[0] = blue(pixel);
                out[1] = green(pixel);
                out[2] = red(pixel);
            }
        }
        SkipPadding(stream, info);
    }
}

// The stream's bytes a chunk at a time, so that compressed data of any length needs no buffer
// of its size.
class TByteSource {
public:
    explicit TByteSource(TStream& stream) : stream_(stream), start_(stream.Position()) {}
    bool Next(std::uint8_t& byte) {
        if (next_ == end_) {
            consumed_ += end_;
            next_ = 0;
            end_ = stream_.Read(buffer_.data(), buffer_.size());
            if (end_ == 0) return false;
        }
        byte = buffer_[next_++];
        return true;
    }
    // Leaves the stream just after the last byte taken.
    void Finish() { stream_.SetPosition(start_ + consumed_ + next_); }

private:
    TStream& stream_;
    std::uint64_t start_;
    std::uint64_t consumed_ = 0;
    std::array<std::uint8_t, 16 * 1024> buffer_;
    std::size_t next_ = 0;
    std::size_t end_ = 0;
};

// RLE4 and RLE8 pixels, bottom row first. Everything that falls outside the picture is
// dropped; what no code reaches stays index 0.
class TRleDecoder {
public:
    TRleDecoder(TStream& stream, TBitmap& bitmap, bool fourBits)
        : source_(stream),
          bitmap_(bitmap),
          fourBits_(fourBits),
          width_(bitmap.Width()),
          height_(bitmap.Height()) {}

    void Decode() {
        std::uint8_t count, code;
        while (y_ < height_ && source_.Next(count) && source_.Next(code)) {
            if (count > 0)
                Run(count, code);
            else if (!Escape(code))
                break;
        }
        source_.Finish();
    }

private:
    static constexpr std::uint8_t EndOfLine = 0, EndOfBitmap = 1, Delta = 2;

    // Returns false where decoding ends.
    bool Escape(std::uint8_t code) {
        switch (code) {
        case EndOfLine:
            x_ = 0;
            ++y_;
            return true;
        case EndOfBitmap: return false;
        case Delta: {
            std::uint8_t dx, dy;
            if (!source_.Next(dx) || !source_.Next(dy)) return false;
            x_ += dx;
            y_ += dy;
            return true;
        }
        default: return Absolute(code);
        }
    }

    // count pixels repeating the one byte's pixels; the part past the row's end is cut.
    void Run(unsigned count, std::uint8_t value) {
        for (unsigned i = 0; i < count; ++i) Put(fourBits_ ? (i & 1 ? value & 15 : value >> 4) : value);
    }

    // count pixels given one by one, their bytes padded to a whole word.
    bool Absolute(unsigned count) {
        const unsigned bytes = fourBits_ ? (count + 1) / 2 : count;
        std::uint8_t b;
        for (unsigned i = 0; i < bytes; ++i) {
            if (!source_.Next(b)) return false;
            if (!fourBits_) {
                Put(b);
                continue;
            }
            Put(b >> 4);
            if (2 * i + 1 < count) Put(b & 15);
        }
        return bytes % 2 == 0 || source_.Next(b);
    }

    void Put(unsigned index) {
        if (x_ >= width_) return;
        std::uint8_t* row = bitmap_.ScanLine(height_ - 1 - static_cast<int>(y_));
        if (!fourBits_)
            row[x_] = static_cast<std::uint8_t>(index);
        else if (x_ & 1)
            row[x_ / 2] = static_cast<std::uint8_t>((row[x_ / 2] & 0xF0) | index);
        else
            row[x_ / 2] = static_cast<std::uint8_t>((row[x_ / 2] & 0x0F) | index << 4);
        ++x_;
    }

    TByteSource source_;
    TBitmap& bitmap_;
    bool fourBits_;
    std::int64_t width_, height_;
    std::int64_t x_ = 0, y_ = 0;  // y_ counts rows from the bottom
};

}  // namespace

void CheckBmpSize(const TBmpHeader& header) {
    if (header.FileSize() > std::numeric_limits<std::uint32_t>::max()) throw EInvalidGraphicOperation(SBmpTooLarge);
}

void WriteBmpHeader(const TBmpHeader& header, TStream& stream) {
    CheckBmpSize(header);
    std::vector<std::uint8_t> h;
    h.reserve(FileHeaderSize + InfoHeaderSize);
    AppendWordLE(h, Signature);
    AppendDWordLE(h, static_cast<std::uint32_t>(header.FileSize()));
    AppendDWordLE(h, 0);
    AppendDWordLE(h, static_cast<std::uint32_t>(header.PixelOffset()));
    AppendDWordLE(h, InfoHeaderSize);
    AppendDWordLE(h, static_cast<std::uint32_t>(header.Width));
    AppendDWordLE(h, static_cast<std::uint32_t>(header.Height));  // positive: bottom row first
    AppendWordLE(h, 1);                                           // planes
    AppendWordLE(h, static_cast<std::uint16_t>(header.Bits));
    AppendDWordLE(h, header.BitFields ? BiBitFields : BiRgb);
    AppendDWordLE(h, static_cast<std::uint32_t>(header.ImageSize()));
    AppendDWordLE(h, header.PixelsPerMetre);  // horizontal and vertical resolution
    AppendDWordLE(h, header.PixelsPerMetre);
    AppendDWordLE(h, header.ColoursUsed);
    AppendDWordLE(h, 0);  // important colours: all
    stream.Reserve(static_cast<std::size_t>(stream.Position() + header.FileSize()));
    stream.WriteBuffer(h.data(), h.size());
}

TBmpInfo ReadBmpInfo(TStream& stream) { return ReadInfo(stream); }

TBmpInfo ParseBmpHeaders(std::span<const std::uint8_t> file) {
    std::size_t at = 0;
    return ParseHeaders([&](std::uint8_t* to, std::size_t count) {
        if (file.size() - at < count) throw EReadError();
        std::memcpy(to, file.data() + at, count);
        at += count;
    });
}

void WriteBmp(const TBitmap& bitmap, TStream& stream) {
    if (bitmap.Empty()) throw EInvalidGraphicOperation(SBmpEmpty);
    const int bits = BitsPerPixel(bitmap.PixelFormat());
    const bool paletted = bits <= 8;
    // Colours used 0 would make a reader take 2^bits entries of pixel data for colours.
    if (paletted && bitmap.Palette().empty()) throw EInvalidGraphicOperation(SBmpNoPalette);

    const std::vector<std::uint8_t> colourTable = ColourTable(bitmap);
    const TBmpHeader header{bitmap.Width(),
                            bitmap.Height(),
                            bits,
                            bitmap.PixelFormat() == pf16bit,
                            static_cast<std::uint32_t>(colourTable.size()),
                            paletted ? static_cast<std::uint32_t>(bitmap.Palette().size()) : 0,
                            PixelsPerMetre};
    WriteBmpHeader(header, stream);
    stream.WriteBuffer(colourTable.data(), colourTable.size());
    WriteRows(bitmap, stream);
}

TBitmap ReadBmp(TStream& stream) {
    const std::uint64_t start = stream.Position();
    TBmpInfo info = ReadInfo(stream);
    const TPixelFormat format = ResultFormat(info);
    TPalette palette;
    if (info.bits <= 8) {
        stream.SetPosition(start + info.paletteOffset);
        palette = ReadPalette(stream, info);
    }

    stream.SetPosition(start + info.pixelOffset);
    // Uncompressed data must all be there; finding out before allocating keeps a lying header cheap.
    if (!info.Rle() && stream.Remaining() < info.Stride() * (info.Rows() - 1) + info.RowBytes()) throw EReadError();

    TBitmap bitmap(static_cast<int>(info.width), static_cast<int>(info.Rows()), format);
    if (!palette.empty()) bitmap.SetPalette(std::move(palette));
    if (info.Rle())
        TRleDecoder(stream, bitmap, info.compression == BiRle4).Decode();
    else if (format == pf24bit && info.bits != 24)
        ReadMaskedRows(stream, info, bitmap);
    else
        CopyRows(stream, info, bitmap);
    return bitmap;
}

}  // namespace vistrel
