// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>
#include <libdeflate.h>

#include <cstring>
#include <string>
#include <vector>

#include "base/exceptions.h"
#include "base/picture_registry.h"
#include "codecs/codec_formats.h"
#include "codecs/png/png_image.h"
#include "test_support.h"

using namespace vistrel;
using Bytes = std::vector<std::uint8_t>;

namespace {

const TRGB Black{0, 0, 0}, White{255, 255, 255}, Red{255, 0, 0}, Green{0, 255, 0};

TRGB Grey(std::uint8_t v) { return {v, v, v}; }

// Appends v most significant byte first, so 0x0EC4 becomes the four bytes 00 00 0E C4.
void PutBE(Bytes& b, std::uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) b.push_back(static_cast<std::uint8_t>(v >> shift));
}

// Lays out one chunk as length, type, data and CRC-32; the type string is copied as is, so it must
// be exactly four characters for the layout to hold.
Bytes Chunk(const std::string& type, const Bytes& data) {
    Bytes b;
    PutBE(b, static_cast<std::uint32_t>(data.size()));
    b.insert(b.end(), type.begin(), type.end());
    b.insert(b.end(), data.begin(), data.end());
    // The checksum skips the 4-byte length and covers the type and data only, hence the start at
    // offset 4 and the span of data.size() + 4 bytes.
    PutBE(b, libdeflate_crc32(0, b.data() + 4, data.size() + 4));
    return b;
}

// Compresses at level 6 into a buffer sized by the library's bound, then shrinks it to the length
// the compressor reports.
Bytes Zlib(const Bytes& raw) {
    libdeflate_compressor* c = libdeflate_alloc_compressor(6);
    Bytes out(libdeflate_zlib_compress_bound(c, raw.size()));
    out.resize(libdeflate_zlib_compress(c, raw.data(), raw.size(), out.data(), out.size()));
    libdeflate_free_compressor(c);
    return out;
}

// A PNG file built chunk by chunk; rows are the scanlines with their filter bytes.
struct Png {
    // The defaults make a 1x1, 8-bit, colour type 2 (truecolour), non-interlaced picture, so each
    // case names only what differs.
    std::uint32_t width = 1, height = 1;
    std::uint8_t depth = 8, colourType = 2, interlace = 0;
    // An empty palette or transparency vector means Build writes no such chunk at all.
    Bytes plte = {}, trns = {};
    Bytes extra = {};  // whole chunks before the image data
    // Compressed as they stand, so each scanline must begin with its own filter byte; too few
    // bytes give a short image data stream.
    Bytes rows = {};

    // Builds the 13 data bytes of IHDR: width and height big-endian, then depth, colour type,
    // compression 0, filter 0 and the interlace byte.
    Bytes Header() const {
        Bytes h;
        PutBE(h, width);
        PutBE(h, height);
        h.insert(h.end(), {depth, colourType, 0, 0, interlace});
        return h;
    }
    Bytes Build() const {
        // The fixed 8-byte PNG signature; the chunk walk and offsets below start counting after
        // it.
        Bytes b = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
        const auto add = [&](const Bytes& chunk) { b.insert(b.end(), chunk.begin(), chunk.end()); };
        add(Chunk("IHDR", Header()));
        if (!plte.empty()) add(Chunk("PLTE", plte));
        if (!trns.empty()) add(Chunk("tRNS", trns));
        // Inserted verbatim, so it must already hold complete chunks made with Chunk.
        add(extra);
        // All rows go into a single IDAT chunk, placed just before the 12-byte IEND chunk that
        // closes the file.
        add(Chunk("IDAT", Zlib(rows)));
        add(Chunk("IEND", {}));
        return b;
    }
};

TBitmap Decode(const Bytes& file) { return DecodePNG(file.data(), file.size()); }

// Copies exactly file.Size bytes out of the encoder's buffer.
Bytes Encode(const TBitmap& bitmap, TPNGWriteOptions options = {}) {
    const TPNGFile file = EncodePNG(bitmap, options);
    return Bytes(file.Data.data(), file.Data.data() + file.Size);
}

// Lists pixels row by row from the top, left to right, matching the order of the expected vectors.
std::vector<TRGB> Pixels(const TBitmap& b) {
    std::vector<TRGB> pixels;
    for (int y = 0; y < b.Height(); ++y)
        for (int x = 0; x < b.Width(); ++x) pixels.push_back(b.Pixel(x, y));
    return pixels;
}

// ---- reading ----

struct ReadCase {
    const char* name;
    Png png;
    TPixelFormat format;
    std::vector<TRGB> pixels;
};

// Lets the test runner print a case by its name instead of dumping its bytes.
void PrintTo(const ReadCase& c, std::ostream* os) { *os << c.name; }

class PngRead : public testing::TestWithParam<ReadCase> {};

TEST_P(PngRead, KeepsWhatOurBitmapHoldsAndDrawsTransparencyOverWhite) {
    const TBitmap bitmap = Decode(GetParam().png.Build());
    EXPECT_EQ(bitmap.PixelFormat(), GetParam().format);
    EXPECT_EQ(Pixels(bitmap), GetParam().pixels);
}

// Alpha 128 over white: (v * 128 + 255 * 127 + 127) / 255.
constexpr std::uint8_t HalfOverWhite(std::uint8_t v) {
    // Adding 127 rounds to nearest: v = 0 gives (0 + 32385 + 127) / 255 = 127, and v = 200 gives
    // 58112 / 255 = 227.
    return static_cast<std::uint8_t>((v * 128 + 255 * 127 + 127) / 255);
}

// Traces: grey1 bits are read high bit first with 1 as white; grey2 levels 0..3 scale by 85 and
// grey4 levels by 17 (7 gives 119); grey16 keeps the high byte 0x12. In "filtered rows", Sub adds
// the left pixel (1,1,1 + 10,20,30 = 11,21,31) and Up adds the pixel above (5,5,5 + 10,20,30 =
// 15,25,35). The palette2 byte 0b00011000 holds the indices 0, 1, 2 and 0.
INSTANTIATE_TEST_SUITE_P(
    EveryColourType, PngRead,
    testing::Values(
        ReadCase{"grey1",
                 {.width = 8, .depth = 1, .colourType = 0, .rows = {0, 0b10110000}},
                 pf1bit,
                 {White, Black, White, White, Black, Black, Black, Black}},
        ReadCase{"grey2",
                 {.width = 5, .depth = 2, .colourType = 0, .rows = {0, 0b00011011, 0b11000000}},
                 pf4bit,
                 {Black, Grey(85), Grey(170), White, White}},
        ReadCase{"grey4",
                 {.width = 3, .depth = 4, .colourType = 0, .rows = {0, 0x0F, 0x70}},
                 pf4bit,
                 {Black, White, Grey(119)}},
        // The grey that tRNS names is transparent, so white.
        ReadCase{"grey8 with tRNS",
                 {.width = 2, .depth = 8, .colourType = 0, .trns = {0, 7}, .rows = {0, 7, 8}},
                 pf8bit,
                 {White, Grey(8)}},
        ReadCase{"grey16", {.width = 1, .depth = 16, .colourType = 0, .rows = {0, 0x12, 0x34}}, pf24bit, {Grey(0x12)}},
        ReadCase{
            "grey alpha8", {.width = 2, .colourType = 4, .rows = {0, 100, 0, 100, 255}}, pf24bit, {White, Grey(100)}},
        ReadCase{"rgb8", {.width = 2, .rows = {0, 1, 2, 3, 250, 251, 252}}, pf24bit, {{1, 2, 3}, {250, 251, 252}}},
        ReadCase{"rgb8 with tRNS",
                 {.width = 2, .trns = {0, 1, 0, 2, 0, 3}, .rows = {0, 1, 2, 3, 4, 5, 6}},
                 pf24bit,
                 {White, {4, 5, 6}}},
        ReadCase{"rgb16",
                 {.width = 1, .depth = 16, .rows = {0, 0xAB, 0xCD, 0x01, 0x02, 0xFF, 0xFF}},
                 pf24bit,
                 {{0xAB, 0x01, 0xFF}}},
        ReadCase{"rgba8",
                 {.width = 1, .colourType = 6, .rows = {0, 200, 100, 0, 128}},
                 pf24bit,
                 {{HalfOverWhite(200), HalfOverWhite(100), HalfOverWhite(0)}}},
        ReadCase{"rgba16",
                 {.width = 1, .depth = 16, .colourType = 6, .rows = {0, 9, 0, 9, 0, 9, 0, 0, 0}},
                 pf24bit,
                 {White}},
        // tRNS covers the first two entries: 0 transparent, 1 half, 2 opaque.
        ReadCase{"palette2 with tRNS",
                 {.width = 4,
                  .depth = 2,
                  .colourType = 3,
                  .plte = {0, 0, 0, 255, 0, 0, 0, 255, 0},
                  .trns = {0, 128},
                  .rows = {0, 0b00011000}},
                 pf4bit,
                 {White, {255, HalfOverWhite(0), HalfOverWhite(0)}, Green, White}},
        ReadCase{"palette8",
                 {.width = 3, .depth = 8, .colourType = 3, .plte = {255, 0, 0, 0, 255, 0}, .rows = {0, 1, 0, 1}},
                 pf8bit,
                 {Green, Red, Green}},
        // Filter types of the rows: Sub, then Up.
        ReadCase{"filtered rows",
                 {.width = 2, .height = 2, .rows = {1, 10, 20, 30, 1, 1, 1, 2, 5, 5, 5, 0, 0, 0}},
                 pf24bit,
                 {{10, 20, 30}, {11, 21, 31}, {15, 25, 35}, {11, 21, 31}}}),
    [](const testing::TestParamInfo<ReadCase>& info) {
        // Test names may hold only letters, digits and underscores, so "grey8 with tRNS" becomes
        // "grey8_with_tRNS".
        std::string name = info.param.name;
        for (char& c : name)
            if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
        return name;
    });

// Nine PLTE bytes make three entries; the row byte 0x20 puts index 2 in the high nibble of the
// single 4-bit pixel.
TEST(PngRead, PalettesKeepTheirEntriesInOrder) {
    const TBitmap bitmap = Decode(
        Png{.width = 1, .depth = 4, .colourType = 3, .plte = {1, 2, 3, 4, 5, 6, 7, 8, 9}, .rows = {0, 0x20}}.Build());
    // Each palette entry comes back with a fourth component of 0.
    EXPECT_EQ(bitmap.Palette(), (TPalette{{1, 2, 3, 0}, {4, 5, 6, 0}, {7, 8, 9, 0}}));
}

struct BadCase {
    const char* name;
    Bytes file;
    std::string message;
};

void PrintTo(const BadCase& c, std::ostream* os) { *os << c.name; }

// XOR with 0x55 always changes the byte; at() throws if the offset lies past the end.
Bytes Corrupted(Bytes file, std::size_t at) {
    file.at(at) ^= 0x55;
    return file;
}

// Cuts the file to its first size bytes, dropping everything after them.
Bytes CutTo(Bytes file, std::size_t size) {
    file.resize(size);
    return file;
}

// A 64x64 picture with its image data long enough to cut in the middle.
Bytes Noise() {
    // 64 rows of a filter byte 0 followed by 192 colour bytes, varied enough that the compressed
    // data is long.
    Png png{.width = 64, .height = 64};
    for (std::uint32_t y = 0; y < 64; ++y) {
        png.rows.push_back(0);
        for (std::uint32_t i = 0; i < 64 * 3; ++i)
            png.rows.push_back(static_cast<std::uint8_t>((i * 7919 + y * 31) >> 3));
    }
    return png.Build();
}

// A text chunk whose 20 MiB of text compress to a few kilobytes, more than the reader keeps.
Bytes TextBomb() {
    // zTXt data: the keyword "bomb", its terminating zero, then compression method 0, followed by
    // the zlib stream.
    Bytes data = {'b', 'o', 'm', 'b', 0, 0};
    // 20 << 20 is 20 MiB of the letter 'a', which compresses to a small stream.
    const Bytes text = Zlib(Bytes(20 << 20, 'a'));
    data.insert(data.end(), text.begin(), text.end());
    return Chunk("zTXt", data);
}

// Every reader message begins with this prefix; the cases append the specific part.
const std::string Read = SPNGReadError;
// 8 + 8 + 13 = 29, the offset of the first byte of IHDR's CRC, so corrupting it breaks only the
// checksum.
constexpr std::size_t IhdrCrc = 8 + 8 + 13;  // signature, IHDR length and type, IHDR data

class PngRefuse : public testing::TestWithParam<BadCase> {};

TEST_P(PngRefuse, WithTheReadersMessage) {
    // Each case must throw EPNGError carrying its expected message.
    ExpectError<EPNGError>([&] { Decode(GetParam().file); }, GetParam().message);
}

// "no image end" drops the last 12 bytes, the whole IEND chunk (length, type and CRC with no
// data). Offset size - 13 is the last CRC byte of IDAT. A 4x4 truecolour picture needs 4 * (1 +
// 12) = 52 row bytes but gets 3. 8192 x 8192 is allowed, one column more is not.
INSTANTIATE_TEST_SUITE_P(
    Malformed, PngRefuse,
    testing::Values(BadCase{"not a PNG", {'G', 'I', 'F', '8', '9', 'a', 0, 0, 0, 0}, Read + SPNGNotPNG},
                    BadCase{"half a signature", {0x89, 'P', 'N'}, Read + SPNGTruncated},
                    BadCase{"no image end", CutTo(Noise(), Noise().size() - 12), Read + SPNGTruncated},
                    BadCase{"empty", {}, Read + SPNGTruncated},
                    BadCase{"signature only", CutTo(Noise(), 8), Read + SPNGTruncated},
                    BadCase{"cut inside the image data", CutTo(Noise(), Noise().size() / 2), Read + SPNGTruncated},
                    BadCase{"IHDR checksum", Corrupted(Noise(), IhdrCrc), Read + SPNGBadChecksum},
                    BadCase{"IDAT checksum", Corrupted(Noise(), Noise().size() - 12 - 1), Read + SPNGBadChecksum},
                    BadCase{"one pixel more than the limit", Png{.width = 8193, .height = 8192}.Build(),
                            Read + SPNGTooLarge + "8193 x 8192"},
                    BadCase{"largest dimensions", Png{.width = 0x7FFFFFFF, .height = 0x7FFFFFFF}.Build(),
                            Read + SPNGTooLarge + "2147483647 x 2147483647"},
                    BadCase{"no width", Png{.width = 0}.Build(), Read + "invalid image width"},
                    BadCase{"palette picture without palette", Png{.colourType = 3, .rows = {0, 0}}.Build(),
                            Read + "missing PLTE for indexed image"},
                    BadCase{"image data too short", Png{.width = 4, .height = 4, .rows = {0, 1, 2}}.Build(),
                            Read + SPNGTruncated},
                    BadCase{"compressed text bomb", Png{.extra = TextBomb(), .rows = {0, 1, 2, 3}}.Build(),
                            Read + "reached chunk/cache limits"}),
    [](const testing::TestParamInfo<BadCase>& info) {
        // The same renaming as for the reading cases, so names with spaces become valid test
        // names.
        std::string name = info.param.name;
        for (char& c : name)
            if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
        return name;
    });

TEST(PngRead, ALargePictureWithinTheLimitIsRead) {
    // Exactly at the 8192-pixel width: one row of 1-bit grey is the filter byte plus 8192 / 8 =
    // 1024 bytes.
    const TBitmap bitmap = Decode(Png{.width = 8192,
                                      .height = 1,
                                      .depth = 1,
                                      .colourType = 0,
                                      .rows =
                                          [] {
                                              Bytes r(1 + 1024, 0xFF);
                                              // Filter byte 0; the rest stay 0xFF, so every pixel
                                              // is white.
                                              r[0] = 0;
                                              return r;
                                          }()}
                                      .Build());
    EXPECT_EQ(bitmap.Width(), 8192);
    // The last column proves the whole width was decoded.
    EXPECT_EQ(bitmap.Pixel(8191, 0), White);
}

// ---- writing ----

// Every pixel different from its neighbours in a way that makes each filter win somewhere:
// flat stretches, ramps, and noise.
TBitmap Mixed(int width, int height, TPixelFormat format) {
    // Drawn at 24 bits and then converted, so every format starts from the same colours.
    TBitmap b(width, height, pf24bit);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            std::uint8_t* p = b.ScanLine(y) + 3 * x;
            // Cells 7 pixels wide and 5 high are flat when (x / 7 + y / 5) % 3 is 0; the others
            // get ramps and a scrambled green.
            const bool flat = (x / 7 + y / 5) % 3 == 0;
            p[0] = static_cast<std::uint8_t>(flat ? 40 : x * 3 + y);
            p[1] = static_cast<std::uint8_t>(flat ? 200 : (x * 7919 + y * 104729) >> 4);
            p[2] = static_cast<std::uint8_t>(flat ? 90 : x * y);
        }
    // Converts to the requested format, which may reduce colours and build a palette.
    b.SetPixelFormat(format);
    return b;
}

struct WriteCase {
    TPixelFormat format;
    TPNGFilter filter;
};

class PngRoundTrip : public testing::TestWithParam<WriteCase> {};

TEST_P(PngRoundTrip, EverySizeReadsBackToThePixelsAndPalette) {
    const auto [format, filter] = GetParam();
    // Widths around 8 and 16 leave partly filled bytes at the end of 1-bit and 4-bit rows; the
    // last two sizes are large and odd.
    for (auto [w, h] : std::vector<std::pair<int, int>>{{1, 1},
                                                        {2, 3},
                                                        {3, 2},
                                                        {7, 1},
                                                        {8, 2},
                                                        {9, 3},
                                                        {15, 4},
                                                        {16, 5},
                                                        {17, 2},
                                                        {33, 3},
                                                        {113, 157},
                                                        {163, 109}}) {
        SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
        const TBitmap source = Mixed(w, h, format);
        const TBitmap back = Decode(Encode(source, {filter, 5}));
        EXPECT_TRUE(SamePixels(back, source));
        // Only the palette formats are expected to come back in their own format with the same
        // palette; the rest are compared by pixels alone.
        if (format == pf1bit || format == pf4bit || format == pf8bit) {
            EXPECT_EQ(back.PixelFormat(), format);
            EXPECT_EQ(back.Palette(), source.Palette());
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    FormatsAndFilters, PngRoundTrip,
    testing::Values(WriteCase{pf1bit, TPNGFilter::Adaptive}, WriteCase{pf4bit, TPNGFilter::Adaptive},
                    WriteCase{pf8bit, TPNGFilter::Adaptive}, WriteCase{pf15bit, TPNGFilter::Adaptive},
                    WriteCase{pf16bit, TPNGFilter::Adaptive}, WriteCase{pf32bit, TPNGFilter::Adaptive},
                    WriteCase{pfDevice, TPNGFilter::Adaptive}, WriteCase{pf24bit, TPNGFilter::Adaptive},
                    WriteCase{pf24bit, TPNGFilter::None}, WriteCase{pf24bit, TPNGFilter::Sub},
                    WriteCase{pf24bit, TPNGFilter::Up}, WriteCase{pf24bit, TPNGFilter::Paeth}));

// Large enough that the writer filters it in bands on several threads: each band must start
// from the row above it.
TEST(PngWrite, APictureFilteredInBandsReadsBack) {
    // 1200x1000 is the size chosen to be filtered in bands.
    const TBitmap source = Mixed(1200, 1000, pf24bit);
    for (TPNGFilter filter : {TPNGFilter::Adaptive, TPNGFilter::Up, TPNGFilter::Paeth})
        EXPECT_TRUE(SamePixels(Decode(Encode(source, {filter, 5})), source));
}

struct ChunkInfo {
    std::string type;
    Bytes data;
};

// Walks the chunks after the signature, each taking 12 bytes besides its data, and stops once
// fewer than 12 bytes remain; checksums are not checked.
std::vector<ChunkInfo> Chunks(const Bytes& file) {
    std::vector<ChunkInfo> chunks;
    for (std::size_t at = 8; at + 12 <= file.size();) {
        // The length is read big-endian from the first four bytes of the chunk.
        const std::uint32_t length = file[at] << 24 | file[at + 1] << 16 | file[at + 2] << 8 | file[at + 3];
        chunks.push_back({std::string(file.begin() + at + 4, file.begin() + at + 8),
                          Bytes(file.begin() + at + 8, file.begin() + at + 8 + length)});
        at += 12 + length;
    }
    return chunks;
}

struct LayoutCase {
    TPixelFormat format;
    std::uint8_t depth, colourType;
    std::vector<std::string> chunks;
};

class PngLayout : public testing::TestWithParam<LayoutCase> {};

// The header must match one built from the case's depth and colour type. pHYs is third from last,
// before IDAT and IEND: 0x0EC4 is 3780 pixels per metre, and the final 1 marks the unit as the
// metre.
TEST_P(PngLayout, StandardChunksOnlyAtTheBitmapsDepth) {
    const auto& want = GetParam();
    const std::vector<ChunkInfo> chunks = Chunks(Encode(Mixed(5, 3, want.format)));
    std::vector<std::string> types;
    for (const auto& c : chunks) types.push_back(c.type);
    EXPECT_EQ(types, want.chunks);
    EXPECT_EQ(chunks[0].data,
              (Png{.width = 5, .height = 3, .depth = want.depth, .colourType = want.colourType}.Header()));
    // 96 dots per inch in both directions, in pixels per metre.
    EXPECT_EQ(chunks[types.size() - 3].data, (Bytes{0, 0, 0x0E, 0xC4, 0, 0, 0x0E, 0xC4, 1}));
}

// Truecolour files carry no PLTE chunk; palette files carry PLTE right after IHDR.
const std::vector<std::string> Truecolour = {"IHDR", "pHYs", "IDAT", "IEND"};
const std::vector<std::string> Palette = {"IHDR", "PLTE", "pHYs", "IDAT", "IEND"};

// Palette formats keep their 1, 4 or 8 bits with colour type 3; every other format is written as
// 8-bit colour type 2.
INSTANTIATE_TEST_SUITE_P(EveryFormat, PngLayout,
                         testing::Values(LayoutCase{pf1bit, 1, 3, Palette}, LayoutCase{pf4bit, 4, 3, Palette},
                                         LayoutCase{pf8bit, 8, 3, Palette}, LayoutCase{pf15bit, 8, 2, Truecolour},
                                         LayoutCase{pf16bit, 8, 2, Truecolour}, LayoutCase{pf24bit, 8, 2, Truecolour},
                                         LayoutCase{pf32bit, 8, 2, Truecolour},
                                         LayoutCase{pfDevice, 8, 2, Truecolour}));

// Index 4 lies past the two entries, so PLTE must grow to five entries, that is 15 bytes, with
// black added at the end.
TEST(PngWrite, APaletteShorterThanTheIndicesIsLengthenedWithBlack) {
    TBitmap bitmap(3, 1, pf8bit);
    bitmap.SetPalette({{255, 0, 0, 0}, {0, 255, 0, 0}});
    // The third pixel keeps index 0, which the expected Red shows a new bitmap starts with.
    bitmap.ScanLine(0)[0] = 1;
    bitmap.ScanLine(0)[1] = 4;
    const Bytes file = Encode(bitmap);
    // Chunk 1 is PLTE, since IHDR always comes first.
    EXPECT_EQ(Chunks(file)[1].data, (Bytes{255, 0, 0, 0, 255, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(Pixels(Decode(file)), (std::vector<TRGB>{Green, Black, Red}));
}

TEST(PngWrite, AnEmptyPictureIsRefused) {
    // A zero width is refused with the writer's prefix and the empty-picture message.
    ExpectError<EPNGError>([] { Encode(TBitmap(0, 5)); }, std::string(SPNGWriteError) + SPNGEmpty);
}

TEST(PngWrite, APictureAboveThePixelLimitIsRefused) {
    // The writer refuses the same size as the reader, one column past 8192 x 8192.
    ExpectError<EPNGError>([] { Encode(TBitmap(8193, 8192, pf1bit)); },
                           std::string(SPNGWriteError) + SPNGTooLarge + "8193 x 8192");
}

TEST(PngWrite, AFailedSaveLeavesTheEarlierFile) {
    TempDir folder;
    const std::string name = folder.File("shot.png");
    SavePNGToFile(SolidBitmap(2, 2, Red), name);
    const Bytes before = ReadFile(name);
    // Zero by zero is refused, and the earlier file must still hold the same bytes afterwards.
    EXPECT_THROW(SavePNGToFile(TBitmap(0, 0), name), EPNGError);
    EXPECT_EQ(ReadFile(name), before);
}

// The upper-case ".PNG" extension must still lead the registry to the PNG reader.
TEST(PngRegistry, PngFilesLoadThroughTheRegistry) {
    TempDir folder;
    const TCodecFormats formats;
    const TBitmap source = Mixed(13, 11, pf24bit);
    SavePNGToFile(source, folder.File("a.PNG"));
    TBitmap loaded;
    LoadPicture(folder.File("a.PNG"))->AssignTo(loaded);
    EXPECT_TRUE(SamePixels(loaded, source));
}

}  // namespace
