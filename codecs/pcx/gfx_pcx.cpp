// SPDX-License-Identifier: MIT
// The fast run-length coders here are checked against plain ones in tests/test_pcx.cpp (PlainEncode, PlainDecode).

#include "codecs/pcx/gfx_pcx.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <exception>
#include <memory>
#include <new>

#include "base/byte_order.h"
#include "base/files.h"
#include "base/messages.h"
#include "codecs/gfx_common.h"

namespace vistrel {
namespace {

constexpr std::uint8_t ZSoftManufacturer = 10;
constexpr std::uint8_t PcxVersion = 5;
constexpr std::uint8_t RunLengthEncoding = 1;
constexpr std::uint16_t ScreenDpi = 96;
constexpr std::uint16_t ColourPaletteInfo = 1;

constexpr std::size_t HeaderSize = 128;
constexpr std::size_t HeaderFieldsSize = 74;  // everything before the filler
constexpr std::size_t LineBufferSize = 65536;

constexpr std::uint8_t CountFlag = 0xC0;  // a byte with both top bits set is a count byte
constexpr std::uint8_t CountMask = 0x3F;
constexpr std::size_t MaxRun = 63;

constexpr std::size_t HeaderColours = 16;
constexpr std::size_t TrailerColours = 256;
constexpr std::uint8_t PaletteMarker = 12;
constexpr std::size_t TrailerSize = 1 + 3 * TrailerColours;

constexpr int MaxSide = 65535;                         // XMax and YMax are 16 bits
constexpr int MaxTrueColorWidth = LineBufferSize / 3;  // three planes share the line buffer
constexpr std::size_t MaxReserve = std::size_t{1} << 28;

std::uint8_t* PutWord(std::uint8_t* out, std::uint16_t value) {
    StoreWordLE(out, value);
    return out + 2;
}

std::uint16_t GetWord(const std::uint8_t*& in) {
    const std::uint16_t value = LoadWordLE(in);
    in += 2;
    return value;
}

// Writes count palette entries as red, green, blue; entries the palette lacks are 0.
void PutPalette(const TPalette& palette, std::size_t count, std::uint8_t* out) {
    std::memset(out, 0, 3 * count);
    for (std::size_t i = 0; i < std::min(count, palette.size()); ++i) {
        out[3 * i] = palette[i].peRed;
        out[3 * i + 1] = palette[i].peGreen;
        out[3 * i + 2] = palette[i].peBlue;
    }
}

TPalette GetPalette(const std::uint8_t* in, std::size_t count) {
    TPalette palette(count);
    for (std::size_t i = 0; i < count; ++i) palette[i] = {in[3 * i], in[3 * i + 1], in[3 * i + 2], 0};
    return palette;
}

// The encoder and decoder handle eight bytes at a time where they can. A word holds them in
// memory order whatever the machine: byte i in bits 8i to 8i + 7.
using TWord = std::uint64_t;
constexpr std::size_t WordBytes = sizeof(TWord);
constexpr TWord EveryByte = 0x0101010101010101;
constexpr TWord TopBits = 0x8080808080808080;

// The top bit of each byte that reads as a count byte (both top bits set).
TWord CountBytes(TWord word) { return word & word << 1 & TopBits; }

// The top bit of each byte that is not 0.
TWord NonZeroBytes(TWord word) { return (((word & ~TopBits) + ~TopBits) | word) & TopBits; }

// The top bits of the eight bytes gathered into bits 0 to 7.
std::uint64_t ByteBits(TWord topBits) { return (topBits >> 7) * 0x0102040810204080 >> 56; }

// --- Encoding ---

// 1 for the values that would read as count bytes; looking them up is quicker than comparing.
constexpr auto HighValues = [] {
    std::array<std::uint8_t, 256> high{};
    for (int v = CountFlag; v < 256; ++v) high[v] = 1;
    return high;
}();

// A run of more than one byte, or a single byte that would read as a count byte, becomes the
// count byte and the value; any other single byte stands for itself. Without a branch, as
// detailed pictures make the choice unpredictable: the value overwrites the count byte when
// that is not needed.
std::uint8_t* PutRun(std::uint8_t value, std::size_t count, std::uint8_t* out) {
    const std::size_t counted = (count > 1) | HighValues[value];
    out[0] = static_cast<std::uint8_t>(CountFlag | count);
    out[counted] = value;
    return out + 1 + counted;
}

// A stretch of equal bytes as runs of at most 63.
std::uint8_t* PutRuns(std::uint8_t value, std::size_t length, std::uint8_t* out) {
    for (; length > MaxRun; length -= MaxRun) out = PutRun(value, MaxRun, out);
    return PutRun(value, length, out);
}

constexpr std::size_t ChunkBytes = 64;

// One bit for each of the count (at most 64) bytes from in: set where a stretch of equal bytes
// ends, that is where the next byte differs or, in the plane's last chunk, at its last byte.
std::uint64_t StretchEnds(const std::uint8_t* in, std::size_t count, bool lastChunk) {
    const std::size_t compared = lastChunk ? count - 1 : count;  // bytes with a next byte
    std::uint64_t ends = lastChunk ? std::uint64_t{1} << compared : 0;
    std::size_t i = 0;
    for (; i + WordBytes <= compared; i += WordBytes)
        ends |= ByteBits(NonZeroBytes(LoadQWordLE(in + i) ^ LoadQWordLE(in + i + 1))) << i;
    for (; i < compared; ++i) ends |= std::uint64_t{in[i] != in[i + 1]} << i;
    return ends;
}

// Eight single bytes: most often all below 0xC0 and so copied as they are.
std::uint8_t* PutSingles(const std::uint8_t* in, std::uint8_t* out) {
    if (CountBytes(LoadQWordLE(in)) == 0) {
        std::memcpy(out, in, WordBytes);
        return out + WordBytes;
    }
    for (std::size_t i = 0; i < WordBytes; ++i) out = PutRun(in[i], 1, out);
    return out;
}

// Run-length codes one plane on its own, runs of at most 63 bytes; writes at most 2 x size
// bytes and returns the end of what it wrote. Finding where stretches of equal bytes end for
// 64 bytes at once, rather than comparing byte after byte, keeps detailed pictures free of
// unpredictable branches.
std::uint8_t* EncodePlane(const std::uint8_t* plane, std::size_t size, std::uint8_t* out) {
    constexpr std::uint64_t EverywhereInChunk = ~std::uint64_t{0};
    const std::uint8_t* start = plane;  // of the current stretch
    for (std::size_t chunk = 0; chunk < size; chunk += ChunkBytes) {
        const std::uint8_t* const in = plane + chunk;
        const std::size_t count = std::min(ChunkBytes, size - chunk);
        std::uint64_t ends = StretchEnds(in, count, chunk + count == size);
        if (ends == EverywhereInChunk && start == in) {  // 64 single bytes
            for (std::size_t i = 0; i < ChunkBytes; i += WordBytes) out = PutSingles(in + i, out);
            start += ChunkBytes;
            continue;
        }
        if (ends == 0) continue;  // the stretch goes on in the next chunk
        // Only the first stretch to end in the chunk can have begun before it and be longer
        // than 63 bytes.
        const std::uint8_t* const next = in + 1;
        const std::uint8_t* end = next + static_cast<unsigned>(std::countr_zero(ends));
        out = PutRuns(*start, end - start, out);
        start = end;
        for (ends &= ends - 1; ends != 0; ends &= ends - 1) {
            end = next + static_cast<unsigned>(std::countr_zero(ends));
            out = PutRun(*start, end - start, out);
            start = end;
        }
    }
    return out;
}

// Eight bytes taken from every third byte of in: one colour of eight 24-bit pixels.
void GatherEveryThird(const std::uint8_t* in, std::uint8_t* out) {
    std::uint8_t bytes[WordBytes];  // gathered in a register, stored at once
    for (std::size_t i = 0; i < WordBytes; ++i) bytes[i] = in[3 * i];
    std::memcpy(out, bytes, WordBytes);
}

// The header written before an 8-bit or a 24-bit picture.
TPCXHeader HeaderToWrite(int width, int height, bool trueColor, const TPalette& palette) {
    TPCXHeader h{};
    h.Manufacturer = ZSoftManufacturer;
    h.Version = PcxVersion;
    h.Encoding = RunLengthEncoding;
    h.BitsPerPixel = 8;
    h.XMax = static_cast<std::uint16_t>(width - 1);
    h.YMax = static_cast<std::uint16_t>(height - 1);
    h.HDpi = ScreenDpi;
    h.VDpi = ScreenDpi;
    PutPalette(palette, HeaderColours, h.ColorMap);
    h.Planes = trueColor ? 3 : 1;
    h.BytesPerLine = static_cast<std::uint16_t>(width);  // odd widths stay odd: nothing to pad
    h.PaletteInfo = ColourPaletteInfo;
    return h;
}

// The header's fields in file order, words low byte first.
void EncodeHeader(const TPCXHeader& h, TStream& stream) {
    std::uint8_t bytes[HeaderSize];
    std::uint8_t* out = bytes;
    for (std::uint8_t field : {h.Manufacturer, h.Version, h.Encoding, h.BitsPerPixel}) *out++ = field;
    for (std::uint16_t field : {h.XMin, h.YMin, h.XMax, h.YMax, h.HDpi, h.VDpi}) out = PutWord(out, field);
    out = std::copy(std::begin(h.ColorMap), std::end(h.ColorMap), out);
    *out++ = h.Reserved;
    *out++ = h.Planes;
    for (std::uint16_t field : {h.BytesPerLine, h.PaletteInfo, h.HScreenSize, h.VScreenSize}) out = PutWord(out, field);
    std::copy(std::begin(h.Filler), std::end(h.Filler), out);
    stream.WriteBuffer(bytes, HeaderSize);
}

// One line of a 24-bit picture: the row's red, green and blue planes, gathered into planes (room
// for three times width), each encoded into out; returns the end of what it wrote.
std::uint8_t* EncodeTrueColorLine(const std::uint8_t* row, std::size_t width, std::uint8_t* planes, std::uint8_t* out) {
    std::uint8_t* const red = planes;
    std::uint8_t* const green = red + width;
    std::uint8_t* const blue = green + width;
    std::size_t x = 0;
    for (; x + WordBytes <= width; x += WordBytes, row += 3 * WordBytes) {
        GatherEveryThird(row, blue + x);
        GatherEveryThird(row + 1, green + x);
        GatherEveryThird(row + 2, red + x);
    }
    for (; x < width; ++x, row += 3) {
        blue[x] = row[0];
        green[x] = row[1];
        red[x] = row[2];
    }
    for (const std::uint8_t* plane : {red, green, blue}) out = EncodePlane(plane, width, out);
    return out;
}

// --- Decoding ---

// Whether the word's first byte is a count byte.
bool IsCountByte(TWord word) { return (word & CountFlag) == CountFlag; }

// How many of the word's bytes, from the first on, stand for themselves.
std::size_t LeadingLiterals(TWord word) {
    const TWord counts = CountBytes(word);
    return counts == 0 ? WordBytes : std::countr_zero(counts) / 8;
}

struct TRun {
    std::size_t Count;
    std::uint8_t Value;
};

// Stores a run as the words that the longest run needs, whatever its count: a fixed number of
// stores costs less than a branch on the count. What lands past the run is overwritten by the
// runs after it, and the line buffer has room for it after the line. The literals' word is
// stored whole for the same reason.
void FillRun(std::uint8_t* out, TRun run) {
    const TWord pattern = run.Value * EveryByte;
    for (std::size_t i = 0; i < MaxRun; i += WordBytes) std::memcpy(out + i, &pattern, WordBytes);
}

TPixelFormat FormatOfKind(std::uint8_t kind) {
    switch (kind) {
    case TPCXFile::Kind256Colors: return pf8bit;
    case TPCXFile::KindTrueColor: return pf24bit;
    case TPCXFile::KindMonochrome: return pf1bit;
    default: return pf4bit;
    }
}

}  // namespace

// The encoded pixel data after the header; running out of it is the read error that ends decoding.
class TPCXFile::TSource {
public:
    explicit TSource(std::span<const std::uint8_t> data) : next_(data.data()), end_(data.data() + data.size()) {}

    bool HasWord() const { return end_ - next_ >= static_cast<std::ptrdiff_t>(WordBytes); }
    const std::uint8_t* Here() const { return next_; }
    TWord PeekWord() const { return LoadQWordLE(next_); }
    void Skip(std::size_t count) { next_ += count; }

    // A count byte and the value after it, or a byte that stands for itself.
    TRun NextRun() {
        const std::uint8_t first = Next();
        if (first < CountFlag) return {1, first};
        return {static_cast<std::size_t>(first & CountMask), Next()};
    }

private:
    std::uint8_t Next() {
        if (next_ == end_) throw EReadError();
        return *next_++;
    }

    const std::uint8_t* next_;
    const std::uint8_t* end_;
};

// The slack after the line lets FillRun store whole words.
TPCXFile::TPCXFile() : LineBuffer(LineBufferSize + MaxRun + 1) {}

TPCXFile::~TPCXFile() = default;

void TPCXFile::AssignBitmap(const TBitmap& bitmap) { Bitmap.Assign(bitmap); }

void TPCXFile::AssignBitmap(TBitmap&& bitmap) { Bitmap = std::move(bitmap); }

void TPCXFile::SaveToFile(const std::string& fileName) {
    TAtomicFileStream file(fileName);
    SaveToStream(file);
    file.Commit();
}

void TPCXFile::SaveToStream(TStream& stream) {
    CheckWritable();
    // Room up front instead of growing line by line: five quarters of the pixel bytes hold even
    // random pixels, of which a quarter need a count byte. Huge pictures grow as they go rather
    // than ask for all of it at once.
    const std::size_t pixelBytes =
        static_cast<std::size_t>(Bitmap.Width()) * Bitmap.Height() * (BitsPerPixel(Bitmap.PixelFormat()) / 8);
    stream.Reserve(std::min(HeaderSize + pixelBytes + pixelBytes / 4 + TrailerSize, MaxReserve));
    stream.SetPosition(0);
    WriteHeader(stream);
    if (Kind == KindTrueColor)
        WriteTrueColor(stream);
    else
        Write256Color(stream);
}

// Refuses what the header or the line buffer cannot describe rather than write a broken file.
void TPCXFile::CheckWritable() const {
    const TPixelFormat format = Bitmap.PixelFormat();
    if (format != pf8bit && format != pf24bit)
        throw EInvalidGraphicOperation(
            VISTREL_TRANSLATE_NOOP("Messages", "PCX pictures can be written with 8 or 24 bits per pixel only"));
    const int width = Bitmap.Width();
    const int height = Bitmap.Height();
    if (width < 1 || height < 1 || width > MaxSide || height > MaxSide)
        throw EInvalidGraphicOperation(
            VISTREL_TRANSLATE_NOOP("Messages", "PCX pictures must be 1 to 65535 pixels wide and high"));
    if (format == pf24bit && width > MaxTrueColorWidth)
        throw EInvalidGraphicOperation(
            VISTREL_TRANSLATE_NOOP("Messages", "24-bit PCX pictures can be at most 21845 pixels wide"));
}

void TPCXFile::PrepareHeader() {
    const bool trueColor = Bitmap.PixelFormat() == pf24bit;
    Header = HeaderToWrite(Bitmap.Width(), Bitmap.Height(), trueColor, Bitmap.Palette());
    Kind = trueColor ? KindTrueColor : Kind256Colors;
}

void TPCXFile::WriteHeader(TStream& stream) {
    PrepareHeader();
    EncodeHeader(Header, stream);
}

void TPCXFile::Write256Color(TStream& stream) {
    const std::size_t width = Bitmap.Width();
    std::vector<std::uint8_t> encoded(2 * width);
    for (int y = 0; y < Bitmap.Height(); ++y) {
        // An 8-bit row already is the line's one plane.
        const std::uint8_t* end = EncodePlane(Bitmap.ScanLine(y), width, encoded.data());
        stream.WriteBuffer(encoded.data(), end - encoded.data());
    }
    std::uint8_t trailer[TrailerSize];
    trailer[0] = PaletteMarker;
    PutPalette(Bitmap.Palette(), TrailerColours, trailer + 1);
    stream.WriteBuffer(trailer, TrailerSize);
}

void TPCXFile::WriteTrueColor(TStream& stream) {
    const std::size_t width = Bitmap.Width();
    std::vector<std::uint8_t> encoded(2 * 3 * width);
    for (int y = 0; y < Bitmap.Height(); ++y) {
        const std::uint8_t* end = EncodeTrueColorLine(Bitmap.ScanLine(y), width, LineBuffer.data(), encoded.data());
        stream.WriteBuffer(encoded.data(), end - encoded.data());
    }
    stream.WriteByte(PaletteMarker);
}

TPCXTrueColorWriter::TPCXTrueColorWriter(int width, int height, TStream& stream)
    : stream_(stream),
      width_(static_cast<std::size_t>(width)),
      planes_(3 * width_),
      encoded_(2 * 3 * width_) {
    EncodeHeader(HeaderToWrite(width, height, true, {}), stream);
}

void TPCXTrueColorWriter::WriteRow(const std::uint8_t* row) {
    const std::uint8_t* end = EncodeTrueColorLine(row, width_, planes_.data(), encoded_.data());
    stream_.WriteBuffer(encoded_.data(), end - encoded_.data());
}

void TPCXTrueColorWriter::Finish() { stream_.WriteByte(PaletteMarker); }

void TPCXFile::LoadFromStream(TStream& stream) {
    ReadHeader(stream);
    if (Header.Version != PcxVersion) throw EGraphicFormat(SPcxVersion, TRefusal::Version);
    CheckHeader();
    Bitmap = TBitmap(Header.XMax - Header.XMin + 1, Header.YMax - Header.YMin + 1, FormatOfKind(Kind));
    try {
        if (Kind == Kind256Colors) ReadPaletteTrailer(stream);
        stream.SetPosition(HeaderSize);
        TMemoryStream copy;
        const std::span<const std::uint8_t> data = BytesAhead(stream, MostEncodedBytes(), copy);
        switch (Kind) {
        case Kind256Colors: Read256Color(data); break;
        case KindTrueColor: ReadTrueColor(data); break;
        case KindMonochrome: ReadMonochrome(data); break;
        default: Read16Color(data); break;
        }
    } catch (const std::bad_alloc&) {
        throw;  // no fault of the file
    } catch (const std::exception&) {
        throw EGraphicFormat(SPcxError, TRefusal::Data);
    }
}

// Reads the fields in file order; the filler is not needed.
void TPCXFile::ReadHeader(TStream& stream) {
    std::uint8_t bytes[HeaderFieldsSize];
    stream.SetPosition(0);
    stream.ReadBuffer(bytes, HeaderFieldsSize);
    const std::uint8_t* in = bytes;
    Header = {};
    Header.Manufacturer = *in++;
    Header.Version = *in++;
    Header.Encoding = *in++;
    Header.BitsPerPixel = *in++;
    Header.XMin = GetWord(in);
    Header.YMin = GetWord(in);
    Header.XMax = GetWord(in);
    Header.YMax = GetWord(in);
    Header.HDpi = GetWord(in);
    Header.VDpi = GetWord(in);
    std::copy(in, in + sizeof Header.ColorMap, Header.ColorMap);
    in += sizeof Header.ColorMap;
    Header.Reserved = *in++;
    Header.Planes = *in++;
    Header.BytesPerLine = GetWord(in);
    Header.PaletteInfo = GetWord(in);
    Header.HScreenSize = GetWord(in);
    Header.VScreenSize = GetWord(in);
    stream.SetPosition(HeaderSize);
}

// Sets Kind from the layout and refuses, before anything is allocated, a header whose picture
// is too large or whose lines do not fit the line buffer or cannot hold the width.
void TPCXFile::CheckHeader() {
    const TPCXHeader& h = Header;
    if (h.BitsPerPixel == 8 && h.Planes == 1)
        Kind = Kind256Colors;
    else if (h.BitsPerPixel == 8 && h.Planes == 3)
        Kind = KindTrueColor;
    else if (h.BitsPerPixel == 1 && h.Planes == 1)
        Kind = KindMonochrome;
    else if (h.BitsPerPixel == 1 && h.Planes == 4)
        Kind = Kind16Colors;
    else
        throw EGraphicFormat(SPcxError, TRefusal::Layout);

    if (h.XMax < h.XMin || h.YMax < h.YMin) throw EGraphicFormat(SPcxError, TRefusal::Bounds);
    const std::int64_t width = h.XMax - h.XMin + 1;
    const std::int64_t height = h.YMax - h.YMin + 1;
    if (width * height > MaxPicturePixels) throw EGraphicFormat(SPcxError, TRefusal::TooLarge);
    CheckPixelBudget(width, height);
    if (std::size_t{h.BytesPerLine} * h.Planes > LineBufferSize) throw EGraphicFormat(SPcxError, TRefusal::TooLarge);
    const std::int64_t planeBytesNeeded = h.BitsPerPixel == 8 ? width : (width + 7) / 8;
    if (h.BytesPerLine < planeBytesNeeded) throw EGraphicFormat(SPcxError, TRefusal::ShortLines);
}

// Decodes one line of all planes into LineBuffer. The write position runs on from plane to
// plane, so the surplus of a run that crosses the end of a plane lands in the next one; what
// would land past the last plane is dropped. A count byte of 0xC0 repeats nothing.
void TPCXFile::DecodeLine(TSource& source) {
    const std::size_t planeBytes = Header.BytesPerLine;
    const int planes = Header.Planes;
    const std::size_t lineBytes = planeBytes * planes;
    std::uint8_t* const line = LineBuffer.data();
    TSource in = source;  // a local copy, so that the compiler can keep it in registers
    std::size_t position = 0;
    for (int plane = 0; plane < planes; ++plane) {
        std::size_t written = 0;
        while (written < planeBytes) {
            // While eight bytes are left to read and the position is inside the line, nothing
            // needs checking byte by byte.
            if (position < lineBytes && in.HasWord()) {
                const TWord word = in.PeekWord();
                if (IsCountByte(word)) {
                    const TRun run{static_cast<std::size_t>(word & CountMask), static_cast<std::uint8_t>(word >> 8)};
                    in.Skip(2);
                    FillRun(line + position, run);
                    position += run.Count;
                    written += run.Count;
                } else {  // bytes that stand for themselves: copied up to eight at once
                    const std::size_t literals = std::min(LeadingLiterals(word), planeBytes - written);
                    std::memcpy(line + position, in.Here(), WordBytes);
                    in.Skip(literals);
                    position += literals;
                    written += literals;
                }
                continue;
            }
            const TRun run = in.NextRun();
            if (position < lineBytes) FillRun(line + position, run);
            position += run.Count;
            written += run.Count;
        }
    }
    source = in;
}

// A palette trailer is recognised by its marker 769 bytes before the end; without one the
// bitmap keeps its standard 8-bit palette.
void TPCXFile::ReadPaletteTrailer(TStream& stream) {
    const std::uint64_t size = stream.Size();
    if (size < TrailerSize) return;
    std::uint8_t trailer[TrailerSize];
    stream.SetPosition(size - TrailerSize);
    stream.ReadBuffer(trailer, TrailerSize);
    if (trailer[0] == PaletteMarker) Bitmap.SetPalette(GetPalette(trailer + 1, TrailerColours));
}

// Each encoded byte stands for at least one byte of the lines, so no picture needs more than
// twice its lines' bytes: a count byte before every one.
std::uint64_t TPCXFile::MostEncodedBytes() const {
    return 2 * std::uint64_t{Header.BytesPerLine} * Header.Planes * Bitmap.Height();
}

void TPCXFile::Read256Color(std::span<const std::uint8_t> data) { ReadRows(data, Bitmap.Width()); }

void TPCXFile::ReadMonochrome(std::span<const std::uint8_t> data) { ReadRows(data, (Bitmap.Width() + 7) / 8); }

// One plane of 8 or 1 bits per pixel is laid out like a bitmap row; bytes beyond it are padding.
void TPCXFile::ReadRows(std::span<const std::uint8_t> data, std::size_t rowBytes) {
    TSource source(data);
    for (int y = 0; y < Bitmap.Height(); ++y) {
        DecodeLine(source);
        std::memcpy(Bitmap.ScanLine(y), LineBuffer.data(), rowBytes);
    }
}

void TPCXFile::ReadTrueColor(std::span<const std::uint8_t> data) {
    const std::size_t width = Bitmap.Width();
    const std::uint8_t* const red = LineBuffer.data();
    const std::uint8_t* const green = red + Header.BytesPerLine;
    const std::uint8_t* const blue = green + Header.BytesPerLine;
    TSource source(data);
    for (int y = 0; y < Bitmap.Height(); ++y) {
        DecodeLine(source);
        std::uint8_t* row = Bitmap.ScanLine(y);
        for (std::size_t x = 0; x < width; ++x, row += 3) {
            row[0] = blue[x];
            row[1] = green[x];
            row[2] = red[x];
        }
    }
}

// Four planes of one bit each: plane 0 gives bit 0 of the colour index, plane 3 bit 3. The
// colours are the header's 16-entry map.
void TPCXFile::Read16Color(std::span<const std::uint8_t> data) {
    constexpr int Planes = 4;
    Bitmap.SetPalette(GetPalette(Header.ColorMap, HeaderColours));
    const std::size_t width = Bitmap.Width();
    const std::size_t planeBytes = Header.BytesPerLine;
    TSource source(data);
    for (int y = 0; y < Bitmap.Height(); ++y) {
        DecodeLine(source);
        std::uint8_t* row = Bitmap.ScanLine(y);
        for (std::size_t x = 0; x < width; ++x) {
            const int shift = 7 - static_cast<int>(x % 8);
            int index = 0;
            for (int plane = 0; plane < Planes; ++plane)
                index |= (LineBuffer[plane * planeBytes + x / 8] >> shift & 1) << plane;
            if (x % 2 == 0)
                row[x / 2] = static_cast<std::uint8_t>(index << 4);
            else
                row[x / 2] |= static_cast<std::uint8_t>(index);
        }
    }
}

void TPCXBitmap::LoadFromStream(TStream& stream) {
    TPCXFile file;
    file.LoadFromStream(stream);
    TBitmap::operator=(std::move(file.Bitmap));
}

void SavePCXToFile(TBitmap&& picture, const std::string& fileName, const TSaveSettings& settings) {
    picture.SetPixelFormat(settings.PcxPixelFormat);
    TPCXFile pcx;
    pcx.AssignBitmap(std::move(picture));
    pcx.SaveToFile(fileName);
}

}  // namespace vistrel
