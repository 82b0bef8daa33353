// SPDX-License-Identifier: MIT
#include "codecs/tga/gfx_tga.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <vector>

#include "base/byte_order.h"
#include "base/exceptions.h"
#include "base/files.h"
#include "base/messages.h"
#include "codecs/gfx_common.h"

namespace vistrel {
namespace {

constexpr std::size_t HeaderSize = sizeof(TTGAHeader);
constexpr std::size_t ImageIdSize = sizeof TGAImageID - 1;  // without the C string's NUL
constexpr int PaletteSize = 256;
constexpr std::size_t ColorMapBytes = PaletteSize * 3;
constexpr int MaxDimension = 65535;
// A decoded line must fit 64 KiB: 65536 pixels at one byte, 21845 at three.
constexpr std::uint64_t MaxLineBytes = 65536;

constexpr std::uint8_t TypeColorMapped = 1;
constexpr std::uint8_t TypeTrueColor = 2;
constexpr std::uint8_t TypeGrey = 3;
constexpr std::uint8_t TypeRunLength = 8;  // added to the three types above

constexpr std::uint8_t TopFirst = 0x20;     // Descriptor: the first stored row is the top row
constexpr std::uint8_t RightToLeft = 0x10;  // Descriptor: stored rows run from right to left

constexpr std::uint8_t RunPacket = 0x80;
constexpr std::uint8_t PacketCount = 0x7F;

// The header written before an 8-bit (colour-mapped) or a 24-bit picture.
TTGAHeader HeaderToWrite(int width, int height, bool colorMapped) {
    TTGAHeader h{};
    h.IdLength = ImageIdSize;
    h.Width = static_cast<std::uint16_t>(width);
    h.Height = static_cast<std::uint16_t>(height);
    h.Descriptor = TopFirst;
    h.ImageType = colorMapped ? TypeColorMapped : TypeTrueColor;
    h.ColorMapType = colorMapped ? 1 : 0;
    h.ColorMapLength = colorMapped ? PaletteSize : 0;
    h.ColorMapEntrySize = 24;  // also at 24 bits, where no colour map follows
    h.BitsPerPixel = colorMapped ? 8 : 24;
    return h;
}

[[noreturn]] void Refuse(TRefusal reason) { throw EGraphicFormat(STgaInvalid, reason); }

std::array<std::uint8_t, HeaderSize> EncodeHeader(const TTGAHeader& h) {
    std::array<std::uint8_t, HeaderSize> bytes{};
    std::size_t at = 0;
    const auto put8 = [&](std::uint8_t v) { bytes[at++] = v; };
    const auto put16 = [&](std::uint16_t v) {
        StoreWordLE(&bytes[at], v);
        at += 2;
    };
    put8(h.IdLength);
    put8(h.ColorMapType);
    put8(h.ImageType);
    put16(h.ColorMapFirst);
    put16(h.ColorMapLength);
    put8(h.ColorMapEntrySize);
    put16(h.XOrigin);
    put16(h.YOrigin);
    put16(h.Width);
    put16(h.Height);
    put8(h.BitsPerPixel);
    put8(h.Descriptor);
    return bytes;
}

TTGAHeader DecodeHeader(const std::uint8_t* bytes) {
    const auto get8 = [&] { return *bytes++; };
    const auto get16 = [&] {
        const std::uint16_t v = LoadWordLE(bytes);
        bytes += 2;
        return v;
    };
    TTGAHeader h{};
    h.IdLength = get8();
    h.ColorMapType = get8();
    h.ImageType = get8();
    h.ColorMapFirst = get16();
    h.ColorMapLength = get16();
    h.ColorMapEntrySize = get8();
    h.XOrigin = get16();
    h.YOrigin = get16();
    h.Width = get16();
    h.Height = get16();
    h.BitsPerPixel = get8();
    h.Descriptor = get8();
    return h;
}

bool IsRunLength(const TTGAHeader& h) { return h.ImageType > TypeRunLength; }
bool IsGrey(const TTGAHeader& h) { return h.ImageType == TypeGrey || h.ImageType == TypeGrey + TypeRunLength; }

bool AcceptedType(std::uint8_t type) {
    for (std::uint8_t base : {TypeColorMapped, TypeTrueColor, TypeGrey})
        if (type == base || type == base + TypeRunLength) return true;
    return false;
}

// 4-bit pictures are refused rather than shown blank: their pixels cannot be stored.
bool AcceptedDepth(std::uint8_t bits) { return bits == 1 || bits == 8 || bits == 16 || bits == 24 || bits == 32; }

bool AcceptedMapEntry(std::uint8_t bits) { return bits == 15 || bits == 16 || bits == 24 || bits == 32; }

TPixelFormat BitmapFormat(const TTGAHeader& h) {
    if (h.BitsPerPixel == 1) return pf1bit;
    return h.BitsPerPixel == 8 ? pf8bit : pf24bit;
}

// Bytes of one decoded line in the bitmap; a 1-bit line is its packed bytes.
std::uint64_t LineBytes(const TTGAHeader& h) {
    if (h.BitsPerPixel == 1) return (h.Width + 7u) / 8;
    return std::uint64_t{h.Width} * (h.BitsPerPixel == 8 ? 1 : 3);
}

// Everything is checked before the bitmap is allocated.
void CheckHeader(const TTGAHeader& h) {
    if (!AcceptedType(h.ImageType) || !AcceptedDepth(h.BitsPerPixel)) Refuse(TRefusal::Layout);
    if (h.ColorMapType != 0 && !AcceptedMapEntry(h.ColorMapEntrySize)) Refuse(TRefusal::ColorMap);
    if (std::uint64_t{h.Width} * h.Height > MaxPicturePixels || LineBytes(h) > MaxLineBytes) Refuse(TRefusal::TooLarge);
    CheckPixelBudget(h.Width, h.Height);
}

// A file too short for its header, image ID or colour map is refused like any invalid one.
void Require(const TStream& stream, std::uint64_t count) {
    if (stream.Remaining() < count) Refuse(TRefusal::Data);
}

void Skip(TStream& stream, std::uint64_t count) {
    Require(stream, count);
    stream.SetPosition(stream.Position() + count);
}

// 15- and 16-bit colours: red, green, blue in five bits each, widened by x 8.
void PutWordColour(unsigned w, std::uint8_t* bgr) {
    bgr[0] = static_cast<std::uint8_t>((w & 31) * 8);
    bgr[1] = static_cast<std::uint8_t>((w >> 5 & 31) * 8);
    bgr[2] = static_cast<std::uint8_t>((w >> 10 & 31) * 8);
}

TPaletteEntry MapEntry(const std::uint8_t* entry, std::size_t size) {
    std::uint8_t bgr[3];
    if (size == 2)
        PutWordColour(LoadWordLE(entry), bgr);
    else
        std::memcpy(bgr, entry, 3);  // a fourth byte is alpha, dropped
    return {bgr[2], bgr[1], bgr[0], 0};
}

// The colour map as a 256-entry palette; entries beyond position 255 are read and dropped,
// positions the map does not cover stay black.
TPalette ReadColorMap(TStream& stream, const TTGAHeader& h) {
    const std::size_t entrySize = (h.ColorMapEntrySize + 7u) / 8;
    TPalette palette(PaletteSize);
    if (h.ColorMapLength == 0) return palette;
    const std::size_t mapBytes = std::size_t{h.ColorMapLength} * entrySize;
    Require(stream, mapBytes);
    std::vector<std::uint8_t> map(mapBytes);
    stream.ReadBuffer(map.data(), mapBytes);
    const std::size_t used = std::clamp<int>(PaletteSize - h.ColorMapFirst, 0, h.ColorMapLength);
    for (std::size_t i = 0; i < used; ++i) palette[h.ColorMapFirst + i] = MapEntry(&map[i * entrySize], entrySize);
    return palette;
}

TPalette GreyRamp() {
    TPalette palette(PaletteSize);
    for (int i = 0; i < PaletteSize; ++i) {
        const auto v = static_cast<std::uint8_t>(i);
        palette[i] = {v, v, v, 0};
    }
    return palette;
}

// How stored pixels become bitmap bytes.
enum class TStoredPixel { Byte, Bgr, Word, Bgra, GreyAlpha };

struct TPixelLayout {
    TStoredPixel kind;
    std::size_t stored;   // bytes per pixel in the file
    std::size_t decoded;  // bytes per pixel in the bitmap row
};

TPixelLayout LayoutFor(const TTGAHeader& h) {
    switch (h.BitsPerPixel) {
    case 1:  // packets count bytes, not pixels
    case 8: return {TStoredPixel::Byte, 1, 1};
    // Grey pictures of 16 bits hold a grey byte and an alpha byte, not a 5-5-5 colour.
    case 16: return {IsGrey(h) ? TStoredPixel::GreyAlpha : TStoredPixel::Word, 2, 3};
    case 24: return {TStoredPixel::Bgr, 3, 3};
    default: return {TStoredPixel::Bgra, 4, 3};
    }
}

void DecodePixels(TStoredPixel kind, const std::uint8_t* in, std::size_t count, std::uint8_t* out) {
    switch (kind) {
    case TStoredPixel::Byte: std::memcpy(out, in, count); break;
    case TStoredPixel::Bgr: std::memcpy(out, in, 3 * count); break;
    case TStoredPixel::Word:
        for (std::size_t i = 0; i < count; ++i, in += 2, out += 3) PutWordColour(LoadWordLE(in), out);
        break;
    case TStoredPixel::Bgra:
        for (std::size_t i = 0; i < count; ++i, in += 4, out += 3) std::memcpy(out, in, 3);
        break;
    case TStoredPixel::GreyAlpha:
        for (std::size_t i = 0; i < count; ++i, in += 2, out += 3) out[0] = out[1] = out[2] = in[0];
        break;
    }
}

// Decodes the pixel data line by line. A run-length packet may reach into the next line,
// as TGA 1.0 writers emit them; its surplus pixels continue there.
// The most bytes the pixels can take in the file: every one stored, and in run-length data each
// in a packet of its own.
std::uint64_t MostBytes(const TTGAHeader& h, std::uint64_t pixels) {
    const std::uint64_t stored = LayoutFor(h).stored;
    return pixels * (IsRunLength(h) ? stored + 1 : stored);
}

class TPixelReader {
public:
    TPixelReader(const std::uint8_t* data, std::size_t size, TPixelLayout layout, bool runLength)
        : next_(data),
          end_(data + size),
          layout_(layout),
          runLength_(runLength) {}

    // Decodes up to count pixels (bytes for a 1-bit line) into line; returns how many, fewer
    // when the data ran out first.
    std::size_t DecodeLine(std::uint8_t* line, std::size_t count) {
        if (!runLength_) return ReadPixels(line, count);
        std::size_t done = 0;
        while (done < count) {
            if (packetLeft_ == 0 && !NextPacket()) break;
            const std::size_t n = std::min(packetLeft_, count - done);
            std::uint8_t* out = line + done * layout_.decoded;
            const std::size_t got = packetIsRun_ ? Repeat(out, n) : ReadPixels(out, n);
            done += got;
            packetLeft_ -= got;
            if (got < n) break;
        }
        return done;
    }

private:
    // Only whole pixels are decoded; returns how many.
    std::size_t ReadPixels(std::uint8_t* out, std::size_t count) {
        const std::size_t n = std::min(count, static_cast<std::size_t>(end_ - next_) / layout_.stored);
        if (n == 0) return 0;
        DecodePixels(layout_.kind, next_, n, out);
        next_ += n * layout_.stored;
        return n;
    }

    bool NextPacket() {
        if (next_ == end_) return false;
        const std::uint8_t header = *next_++;
        packetLeft_ = (header & PacketCount) + 1u;
        packetIsRun_ = (header & RunPacket) != 0;
        return !packetIsRun_ || ReadPixels(runValue_, 1) == 1;
    }

    std::size_t Repeat(std::uint8_t* out, std::size_t count) const {
        if (layout_.decoded == 1)
            std::memset(out, runValue_[0], count);
        else
            for (std::size_t i = 0; i < count; ++i) std::memcpy(out + 3 * i, runValue_, 3);
        return count;
    }

    const std::uint8_t* next_;
    const std::uint8_t* end_;
    TPixelLayout layout_;
    bool runLength_;
    std::size_t packetLeft_ = 0;
    bool packetIsRun_ = false;
    std::uint8_t runValue_[3] = {};
};

void ReverseBits(std::uint8_t* row, int width) {
    const std::vector<std::uint8_t> stored(row, row + (width + 7) / 8);
    std::fill(row, row + stored.size(), 0);
    for (int x = 0; x < width; ++x) {
        const int from = width - 1 - x;
        if (stored[from >> 3] >> (7 - (from & 7)) & 1) row[x >> 3] |= 0x80 >> (x & 7);
    }
}

void ReversePixels(std::uint8_t* row, int width, TPixelFormat format) {
    if (format == pf1bit) return ReverseBits(row, width);
    if (format == pf8bit) return std::reverse(row, row + width);
    for (int left = 0, right = width - 1; left < right; ++left, --right)
        std::swap_ranges(row + 3 * left, row + 3 * left + 3, row + 3 * right);
}

// Bytes of one row as written: the bitmap row without its padding.
std::size_t StoredRowBytes(const TBitmap& bitmap) {
    return static_cast<std::size_t>(bitmap.Width()) * (BitsPerPixel(bitmap.PixelFormat()) / 8);
}

}  // namespace

TTGAFile::TTGAFile() = default;
TTGAFile::~TTGAFile() = default;

void TTGAFile::AssignBitmap(const TBitmap& bitmap) { Bitmap.Assign(bitmap); }

void TTGAFile::AssignBitmap(TBitmap&& bitmap) { Bitmap = std::move(bitmap); }

void TTGAFile::SaveToFile(const std::string& fileName) {
    TAtomicFileStream file(fileName);
    SaveToStream(file);
    file.Commit();
}

void TTGAFile::SaveToStream(TStream& stream) {
    const TPixelFormat format = Bitmap.PixelFormat();
    if (format != pf8bit && format != pf24bit)
        throw EInvalidGraphicOperation(
            VISTREL_TRANSLATE_NOOP("Messages", "TGA files can be written only from 8- or 24-bit pictures"));
    const int width = Bitmap.Width(), height = Bitmap.Height();
    if (width < 1 || width > MaxDimension || height < 1 || height > MaxDimension)
        throw EInvalidGraphicOperation(
            VISTREL_TRANSLATE_NOOP("Messages", "TGA pictures must be 1 to 65535 pixels wide and high"));

    // Whole rows appended to memory reserved up front are copied once and never moved.
    const std::size_t mapBytes = format == pf8bit ? ColorMapBytes : 0;
    const std::size_t fileSize = HeaderSize + ImageIdSize + mapBytes + StoredRowBytes(Bitmap) * height;
    stream.Reserve(fileSize);
    stream.SetPosition(0);
    WriteHeader(stream);
    WritePixels(stream);
}

void WriteTGATrueColorHeader(int width, int height, TStream& stream) {
    stream.Write(EncodeHeader(HeaderToWrite(width, height, false)).data(), HeaderSize);
    stream.Write(TGAImageID, ImageIdSize);
}

void TTGAFile::PrepareHeader() {
    Header = HeaderToWrite(Bitmap.Width(), Bitmap.Height(), Bitmap.PixelFormat() == pf8bit);
}

void TTGAFile::WriteHeader(TStream& stream) {
    PrepareHeader();
    const bool colorMapped = Bitmap.PixelFormat() == pf8bit;
    stream.Write(EncodeHeader(Header).data(), HeaderSize);
    stream.Write(TGAImageID, ImageIdSize);
    if (!colorMapped) return;

    // Blue first; a shorter palette is padded with black.
    std::array<std::uint8_t, ColorMapBytes> map{};
    const TPalette& palette = Bitmap.Palette();
    for (std::size_t i = 0; i < std::min<std::size_t>(palette.size(), PaletteSize); ++i) {
        map[3 * i] = palette[i].peBlue;
        map[3 * i + 1] = palette[i].peGreen;
        map[3 * i + 2] = palette[i].peRed;
    }
    stream.Write(map.data(), map.size());
}

void TTGAFile::WritePixels(TStream& stream) {
    std::vector<const std::uint8_t*> rows(Bitmap.Height());
    for (int y = 0; y < Bitmap.Height(); ++y) rows[y] = Bitmap.ScanLine(y);
    stream.WriteRows(rows.data(), rows.size(), StoredRowBytes(Bitmap));
}

void TTGAFile::LoadFromStream(TStream& stream) {
    stream.SetPosition(0);
    ReadHeader(stream);
    ReadPixels(stream);
}

void TTGAFile::ReadHeader(TStream& stream) {
    std::uint8_t bytes[HeaderSize];
    Require(stream, HeaderSize);
    stream.ReadBuffer(bytes, HeaderSize);
    Header = DecodeHeader(bytes);
    CheckHeader(Header);
    Skip(stream, Header.IdLength);

    Bitmap = TBitmap(Header.Width, Header.Height, BitmapFormat(Header), TBitmap::TOverwriteAll{});
    if (Header.ColorMapType != 0) {
        // Read whatever the image type, so that the pixels are read from the right place.
        TPalette map = ReadColorMap(stream, Header);
        if (Bitmap.PixelFormat() == pf8bit) Bitmap.SetPalette(std::move(map));
    } else if (IsGrey(Header) && Bitmap.PixelFormat() == pf8bit) {
        Bitmap.SetPalette(GreyRamp());
    }
    // Black and white, whatever a colour map says.
    if (Bitmap.PixelFormat() == pf1bit) Bitmap.SetPalette({{0, 0, 0, 0}, {255, 255, 255, 0}});
}

// Rows stored as the bitmap holds them, all there, go straight into its rows, which a file
// stream fills without a copy in between; true when they did.
bool TTGAFile::ReadRowsAsStored(TStream& stream) {
    const TPixelLayout layout = LayoutFor(Header);
    const bool asStored = layout.kind == TStoredPixel::Byte || layout.kind == TStoredPixel::Bgr;
    const int height = Bitmap.Height();
    const std::size_t rowBytes = Header.BitsPerPixel == 1 ? (Bitmap.Width() + 7) / 8 : Bitmap.Width() * layout.decoded;
    if (IsRunLength(Header) || !asStored || (Header.Descriptor & RightToLeft) ||
        stream.Remaining() < std::uint64_t{rowBytes} * height)
        return false;
    std::vector<std::uint8_t*> rows(height);
    for (int stored = 0; stored < height; ++stored)
        rows[stored] = Bitmap.ScanLine(Header.Descriptor & TopFirst ? stored : height - 1 - stored);
    stream.ReadRows(rows.data(), rows.size(), rowBytes, rowBytes);
    // The bitmap starts unset: the padding becomes 0.
    for (std::uint8_t* row : rows) std::memset(row + rowBytes, 0, Bitmap.BytesPerLine() - rowBytes);
    return true;
}

void TTGAFile::ReadPixels(TStream& stream) {
    const int width = Bitmap.Width(), height = Bitmap.Height();
    if (width == 0) return;  // rows of no bytes: nothing to fill
    if (ReadRowsAsStored(stream)) return;
    const std::size_t count = Header.BitsPerPixel == 1 ? (width + 7) / 8 : width;
    TMemoryStream copy;
    const std::span<const std::uint8_t> data = BytesAhead(stream, MostBytes(Header, count * height), copy);
    TPixelReader reader(data.data(), data.size(), LayoutFor(Header), IsRunLength(Header));
    const std::size_t decodedBytes = LayoutFor(Header).decoded;
    bool complete = true;
    for (int stored = 0; stored < height; ++stored) {
        std::uint8_t* row = Bitmap.ScanLine(Header.Descriptor & TopFirst ? stored : height - 1 - stored);
        const std::size_t done = complete ? reader.DecodeLine(row, count) : 0;
        complete = done == count;
        // The bitmap starts unset: the padding and whatever the data did not reach become 0.
        std::memset(row + done * decodedBytes, 0, Bitmap.BytesPerLine() - done * decodedBytes);
        if (Header.Descriptor & RightToLeft) ReversePixels(row, width, Bitmap.PixelFormat());
    }
}

void TTGABitmap::LoadFromStream(TStream& stream) {
    TTGAFile file;
    file.LoadFromStream(stream);
    TBitmap::operator=(std::move(file.Bitmap));
}

void SaveTGAToFile(TBitmap&& picture, const std::string& fileName, const TSaveSettings& settings) {
    picture.SetPixelFormat(settings.TgaPixelFormat);
    TTGAFile tga;
    tga.AssignBitmap(std::move(picture));
    tga.SaveToFile(fileName);
}

}  // namespace vistrel
