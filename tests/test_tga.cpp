// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>

#include "base/exceptions.h"
#include "base/picture_registry.h"
#include "codecs/codec_formats.h"
#include "codecs/gfx_common.h"
#include "codecs/tga/gfx_tga.h"
#include "test_bytes.h"
#include "test_support.h"

using namespace vistrel;
using Bytes = std::vector<std::uint8_t>;

namespace {

// Colours are written red, green, blue: the TGA data below stores blue first, so bytes {0x10,
// 0x20, 0x30} decode to {0x30, 0x20, 0x10}.
const TRGB Black{0, 0, 0}, White{255, 255, 255}, Red{255, 0, 0}, Blue{0, 0, 255};

TRGB Grey(std::uint8_t v) { return {v, v, v}; }

// The pixels of a black-and-white picture written as '0' and '1', rows from the top.
std::vector<TRGB> Mono(const std::string& bits) {
    std::vector<TRGB> pixels;
    // Any character other than '1' counts as black, so the strings may only be compared by length
    // and position.
    for (char bit : bits) pixels.push_back(bit == '1' ? White : Black);
    return pixels;
}

// A TGA file built field by field; the defaults make a 1x1 uncompressed 24-bit top-first file.
struct Tga {
    // Header fields in the order of the 18-byte TGA header; image type 2 is uncompressed true
    // colour, 1 colour-mapped, 3 grey, 10 and 11 their run-length forms.
    std::uint8_t colorMapType = 0;
    std::uint8_t imageType = 2;
    std::uint16_t mapFirst = 0, mapLength = 0;
    std::uint8_t mapEntrySize = 0;
    std::uint16_t width = 1, height = 1;
    std::uint8_t bits = 24;
    // Bit 5 (0x20) puts the first stored row at the top and bit 4 (0x10) stores each row right to
    // left; 0 means bottom first, left to right.
    std::uint8_t descriptor = 0x20;
    Bytes id = {};
    Bytes data = {};  // colour map and pixels

    // The ID length byte is id.size() cut to 8 bits; a test overwrites it afterwards to make the
    // header lie about the file.
    Bytes Build() const {
        Bytes b = {static_cast<std::uint8_t>(id.size()), colorMapType, imageType};
        AppendLE16(b, mapFirst);
        AppendLE16(b, mapLength);
        b.push_back(mapEntrySize);
        // The x and y origin are always written as zero.
        AppendLE16(b, 0);
        AppendLE16(b, 0);
        AppendLE16(b, width);
        AppendLE16(b, height);
        b.push_back(bits);
        b.push_back(descriptor);
        b.insert(b.end(), id.begin(), id.end());
        b.insert(b.end(), data.begin(), data.end());
        return b;
    }
};

// Decodes through a memory stream and returns a copy of the decoded bitmap; any refusal propagates
// to the caller.
TBitmap Load(const Bytes& file) {
    TMemoryStream stream(file);
    TTGAFile tga;
    tga.LoadFromStream(stream);
    return tga.Bitmap;
}

Bytes Save(const TBitmap& bitmap) {
    TTGAFile tga;
    tga.AssignBitmap(bitmap);
    TMemoryStream stream;
    tga.SaveToStream(stream);
    return stream.Bytes();
}

// All pixels, rows from the top.
std::vector<TRGB> Pixels(const TBitmap& b) {
    // Row by row from y = 0, so the list reads top row first whatever row order the file used.
    std::vector<TRGB> all;
    for (int y = 0; y < b.Height(); ++y)
        for (int x = 0; x < b.Width(); ++x) all.push_back(b.Pixel(x, y));
    return all;
}

struct DecodeCase {
    const char* name;
    Tga file;
    std::vector<TRGB> pixels;
};

void ExpectDecodes(const DecodeCase& c) {
    // The ASSERTs stop before the pixel comparison when the size is wrong, so Pixels never walks a
    // list of the wrong length.
    SCOPED_TRACE(c.name);
    const TBitmap b = Load(c.file.Build());
    ASSERT_EQ(b.Width(), c.file.width);
    ASSERT_EQ(b.Height(), c.file.height);
    EXPECT_EQ(Pixels(b), c.pixels);
}

// A picture whose every byte differs from its neighbours, with its own palette at 8 bits.
TBitmap Pattern(int width, int height, TPixelFormat format) {
    TBitmap b(width, height, format);
    // Every format other than pf8bit is filled as 3 bytes a pixel, so only pf8bit and pf24bit suit
    // this helper.
    const std::size_t rowBytes = static_cast<std::size_t>(width) * (format == pf8bit ? 1 : 3);
    for (int y = 0; y < height; ++y)
        for (std::size_t i = 0; i < rowBytes; ++i) b.ScanLine(y)[i] = static_cast<std::uint8_t>(i * 7 + y * 13 + 1);
    if (format == pf8bit) {
        // Entry i is {i, 255 - i, i * 3 mod 256, 0}: every entry differs, so a palette written or
        // read in the wrong order fails the comparison.
        TPalette palette(256);
        for (int i = 0; i < 256; ++i)
            palette[i] = {static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(255 - i),
                          static_cast<std::uint8_t>(i * 3), 0};
        b.SetPalette(palette);
    }
    return b;
}

}  // namespace

// ---- Writer ----

TEST(TgaWriter, OneRedPixelIsSixtyFiveBytes) {
    TBitmap red(1, 1, pf24bit);
    // Byte 2 of a 24-bit pixel is red, since rows hold blue, green, red.
    red.ScanLine(0)[2] = 0xFF;
    // Bytes 0 to 17: ID length 44, no colour map, type 2, map entry size 24 even with no map,
    // origin 0, 1x1, 24 bits, top first; then the 44-byte ID and one pixel: 18 + 44 + 3 = 65.
    Bytes want = {0x2C, 0x00, 0x02, 0x00, 0x00, 0x00, 0x00, 0x18, 0x00,
                  0x00, 0x00, 0x00, 0x01, 0x00, 0x01, 0x00, 0x18, 0x20};
    want.insert(want.end(), TGAImageID, TGAImageID + 44);
    want.insert(want.end(), {0x00, 0x00, 0xFF});
    EXPECT_EQ(Save(red), want);
}

TEST(TgaWriter, EightBitFileHasColourMapBlueFirstThenTopLeftPixel) {
    TBitmap b(2, 2, pf8bit);
    b.SetPalette({{1, 2, 3, 0}, {10, 20, 30, 0}});  // short: the other 254 entries must be black
    b.ScanLine(0)[0] = 1;
    b.ScanLine(0)[1] = 0;
    b.ScanLine(1)[0] = 0;
    b.ScanLine(1)[1] = 1;
    const Bytes file = Save(b);
    // 18 header bytes, 44 ID bytes, 256 map entries of 3 bytes and 4 index bytes: 18 + 44 + 768 +
    // 4 = 834.
    ASSERT_EQ(file.size(), 834u);
    EXPECT_EQ(Bytes(file.begin(), file.begin() + 18),
              (Bytes{44, 1, 1, 0, 0, 0x00, 0x01, 24, 0, 0, 0, 0, 2, 0, 2, 0, 8, 0x20}));
    // Byte 61 is the last byte of the 44-byte ID, which checks that the ID ends just before the
    // map at byte 62.
    EXPECT_EQ(file[61], 0x1A);
    EXPECT_EQ(Bytes(file.begin() + 62, file.begin() + 68), (Bytes{3, 2, 1, 30, 20, 10}));
    // The 254 entries the palette lacks are written as 254 x 3 = 762 zero bytes, filling the map
    // up to byte 830.
    EXPECT_EQ(Bytes(file.begin() + 68, file.begin() + 830), Bytes(762, 0));
    EXPECT_EQ(Bytes(file.begin() + 830, file.end()), (Bytes{1, 0, 0, 1}));
}

TEST(TgaWriter, RefusesPicturesItCannotWriteAndWritesNothing) {
    const std::string badFormat = "TGA files can be written only from 8- or 24-bit pictures";
    const std::string badSize = "TGA pictures must be 1 to 65535 pixels wide and high";
    struct Case {
        int width, height;
        TPixelFormat format;
        const std::string& message;
    } cases[] = {
        {1, 1, pf1bit, badFormat},   {1, 1, pf4bit, badFormat},  {1, 1, pf15bit, badFormat},
        {1, 1, pf16bit, badFormat},  {1, 1, pf32bit, badFormat}, {1, 1, pfDevice, badFormat},
        {0, 1, pf24bit, badSize},    {1, 0, pf8bit, badSize},    {65536, 1, pf24bit, badSize},
        {1, 65536, pf8bit, badSize},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " format " << int(c.format));
        TTGAFile tga;
        tga.AssignBitmap(TBitmap(c.width, c.height, c.format));
        TMemoryStream stream;
        ExpectError<EInvalidGraphicOperation>([&] { tga.SaveToStream(stream); }, c.message);
        // The stream stays empty, so the checks run before any header byte is written.
        EXPECT_EQ(stream.Size(), 0u);
    }
}

TEST(TgaWriter, RoundTripsEightAndTwentyFourBitPicturesOfManySizes) {
    // Widths on both sides of 4, 8, 16 and 32, plus two large odd sizes, so a writer that copied a
    // bitmap's row padding into the file would change the file length.
    const std::pair<int, int> sizes[] = {{1, 1},  {2, 3},  {3, 2},  {4, 1},  {5, 2},     {6, 3},    {7, 1},
                                         {8, 2},  {9, 3},  {11, 2}, {12, 1}, {13, 2},    {15, 3},   {16, 1},
                                         {17, 2}, {31, 3}, {32, 2}, {33, 1}, {113, 157}, {163, 109}};
    for (TPixelFormat format : {pf8bit, pf24bit}) {
        for (const auto& [width, height] : sizes) {
            SCOPED_TRACE(testing::Message() << width << "x" << height << " format " << int(format));
            const TBitmap original = Pattern(width, height, format);
            const Bytes file = Save(original);
            const std::size_t bytesPerPixel = format == pf8bit ? 1 : 3;
            // The file holds exactly width x height pixels after 62 bytes of header and ID (830
            // with the 768-byte map), so no row padding is stored.
            EXPECT_EQ(file.size(), (format == pf8bit ? 830u : 62u) + bytesPerPixel * width * height);
            const TBitmap back = Load(file);
            EXPECT_EQ(back.PixelFormat(), format);
            EXPECT_EQ(back.Width(), width);
            EXPECT_EQ(back.Height(), height);
            EXPECT_EQ(back.Palette(), original.Palette());
            // SameRows reads the first rows of both bitmaps; it runs only when format and size
            // match, so it never reads past a smaller bitmap.
            if (back.PixelFormat() == format && back.Width() == width && back.Height() == height) {
                // Only the pixel bytes of each row are compared, not the bitmap's padding at the
                // row end.
                EXPECT_TRUE(SameRows(back, original, bytesPerPixel * width));
            }
        }
    }
}

TEST(TgaWriter, SaveToFileWritesTheWholeFile) {
    TempDir dir;
    const TBitmap picture = Pattern(5, 3, pf24bit);
    TTGAFile tga;
    tga.AssignBitmap(picture);
    tga.SaveToFile(dir.File("a.tga"));
    // The file on disk must equal what SaveToStream produces for the same picture.
    EXPECT_EQ(ReadFile(dir.File("a.tga")), Save(picture));
}

TEST(TgaWriter, FailedSaveLeavesEarlierFileIntact) {
    TempDir dir;
    const std::string plain = dir.File("earlier.tga");
    const Bytes earlier = {1, 2, 3};
    std::ofstream(plain, std::ios::binary).write("\1\2\3", 3);

    TTGAFile tga;
    tga.AssignBitmap(Pattern(2, 2, pf24bit));
    // The folder does not exist, so opening the file fails.
    EXPECT_THROW(tga.SaveToFile(dir.File("missing/folder.tga")), EFileError);
    tga.AssignBitmap(TBitmap(2, 2, pf32bit));
    // The bad format is refused before the existing file is opened or replaced.
    EXPECT_THROW(tga.SaveToFile(plain), EInvalidGraphicOperation);

    EXPECT_EQ(ReadFile(plain), earlier);
    // Exactly one entry remains in the folder, so neither failure left a partly written or
    // temporary file.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()), {}), 1) << "stray files left behind";
}

// ---- Reader ----

// Every refusal shows the one designed message; the reason says which check refused.
template <typename Action>
void ExpectRefused(Action action, TRefusal reason) {
    // Only EGraphicFormat is caught; any other exception escapes and fails the test as an error.
    try {
        action();
        ADD_FAILURE() << "the file was read";
    } catch (const EGraphicFormat& e) {
        EXPECT_EQ(e.Message(), STgaInvalid);
        EXPECT_EQ(e.Reason(), reason);
    }
}

// The last four cases carry no pixel data, so the size checks must refuse before any pixel is
// read.
TEST(TgaReader, RefusesUnsupportedOrOversizedHeaders) {
    const Bytes pixel = {1, 2, 3, 4};
    struct Case {
        const char* name;
        Tga file;
        TRefusal reason;
    } cases[] = {
        {"image type 0", {.imageType = 0, .data = pixel}, TRefusal::Layout},
        {"image type 32", {.imageType = 32, .data = pixel}, TRefusal::Layout},
        {"15 bits per pixel", {.bits = 15, .data = pixel}, TRefusal::Layout},
        {"4 bits per pixel", {.imageType = 3, .bits = 4, .data = pixel}, TRefusal::Layout},
        {"colour map of 8-bit entries",
         {.colorMapType = 1, .imageType = 1, .mapLength = 1, .mapEntrySize = 8, .bits = 8, .data = pixel},
         TRefusal::ColorMap},
        {"more pixels than a picture may have", {.width = 4096, .height = 16385, .bits = 8}, TRefusal::TooLarge},
        {"1-bit, one row more than a picture may have",
         {.imageType = 3, .width = 8192, .height = 8193, .bits = 1},
         TRefusal::TooLarge},
        {"24-bit line longer than 64 KiB", {.width = 21846}, TRefusal::TooLarge},
        {"16-bit line longer than 64 KiB", {.width = 21846, .bits = 16}, TRefusal::TooLarge},
        {"32-bit line longer than 64 KiB", {.imageType = 10, .width = 21846, .bits = 32}, TRefusal::TooLarge},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ExpectRefused([&] { Load(c.file.Build()); }, c.reason);
    }
}

TEST(TgaReader, AcceptsTheLargestSizes) {
    // With no pixel data these load as black pictures; only the size checks are exercised.
    const Tga cases[] = {
        {.width = 21845},                                            // 65535 bytes a line
        {.imageType = 3, .width = 65535, .bits = 8},                 // 65535 bytes a line
        {.imageType = 3, .width = 8192, .height = 8192, .bits = 1},  // as many pixels as allowed
    };
    for (const Tga& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << ", " << int(c.bits) << " bits");
        const TBitmap b = Load(c.Build());
        EXPECT_EQ(b.Width(), c.width);
        EXPECT_EQ(b.Height(), c.height);
    }
}

TEST(TgaReader, RefusesFilesTooShortForTheirHeader) {
    // Build writes an ID length of 3, matching the 3 bytes given.
    Bytes longId = Tga{.id = {1, 2, 3}}.Build();
    longId[0] = 10;  // says 10 bytes of image ID, the file holds 3 after the header
    struct Case {
        const char* name;
        Bytes file;
    } cases[] = {
        {"empty", {}},
        {"header cut short", Bytes(17, 0)},
        {"image ID longer than the file", longId},
        {"colour map longer than the file",
         Tga{.colorMapType = 1, .imageType = 1, .mapLength = 3, .mapEntrySize = 24, .bits = 8, .data = {1, 2, 3}}
             .Build()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A short header, ID or colour map is refused as Data, unlike short pixel data, which the
        // DataEndingEarly test shows is read as far as it goes.
        ExpectRefused([&] { Load(c.file); }, TRefusal::Data);
    }
}

TEST(TgaReader, DecodesEveryDepth) {
    const DecodeCase cases[] = {
        {"24-bit", {.width = 2, .data = {0x10, 0x20, 0x30, 0xFF, 0, 0}}, {{0x30, 0x20, 0x10}, Blue}},
        {"32-bit drops the fourth byte",
         {.width = 2, .bits = 32, .data = {0x10, 0x20, 0x30, 0xFF, 0, 0, 0xFF, 0}},
         {{0x30, 0x20, 0x10}, Red}},
        {"16-bit widened by x 8, bit 15 ignored",
         {.width = 3, .bits = 16, .data = {0xFF, 0x7F, 0x00, 0x7C, 0x00, 0x80}},
         {Grey(248), {248, 0, 0}, Black}},
        {"grey", {.imageType = 3, .width = 3, .bits = 8, .data = {0, 128, 255}}, {Black, Grey(128), White}},
        {"grey and alpha at 16 bits: alpha dropped",
         {.imageType = 3, .width = 2, .bits = 16, .data = {0x40, 0xFF, 0xC0, 0x00}},
         {Grey(0x40), Grey(0xC0)}},
        {"1-bit, packed as stored",
         {.imageType = 3, .width = 10, .height = 2, .bits = 1, .data = {0b10110000, 0b01000000, 0x0F, 0x80}},
         Mono("1011000001"
              "0000111110")},
        {"image ID skipped", {.id = {9, 9, 9}, .data = {0, 0, 0xFF}}, {Red}},
        {"colour map of a true-colour picture skipped",
         {.colorMapType = 1, .mapLength = 2, .mapEntrySize = 16, .data = {1, 1, 2, 2, 0, 0, 0xFF}},
         {Red}},
    };
    for (const DecodeCase& c : cases) ExpectDecodes(c);
}

TEST(TgaReader, DecodesRunLengthPackets) {
    const DecodeCase cases[] = {
        {"24-bit run",
         {.imageType = 10, .width = 3, .data = {0x82, 0x10, 0x20, 0x30}},
         std::vector<TRGB>(3, {0x30, 0x20, 0x10})},
        {"32-bit raw packet of two reads eight bytes, then a run",
         {.imageType = 10,
          .width = 3,
          .bits = 32,
          .data = {0x01, 0, 0, 0xFF, 0xAA, 0xFF, 0, 0, 0xAA, 0x80, 0, 0xFF, 0, 0xAA}},
         {Red, Blue, {0, 0xFF, 0}}},
        {"16-bit run and raw",
         {.imageType = 10, .width = 3, .bits = 16, .data = {0x81, 0x00, 0x7C, 0x00, 0x1F, 0x00}},
         {{248, 0, 0}, {248, 0, 0}, {0, 0, 248}}},
        {"1-bit packets count bytes",
         {.imageType = 11, .width = 16, .height = 2, .bits = 1, .data = {0x81, 0xF0, 0x01, 0x0F, 0x3C}},
         Mono("1111000011110000"
              "0000111100111100")},
        // 2x3 grey: a run of 3 fills row 0 and starts row 1, a raw packet of 2 ends row 1 and
        // starts row 2, a run of 4 ends row 2 and its 3 surplus pixels are dropped.
        {"packets crossing lines",
         {.imageType = 11, .width = 2, .height = 3, .bits = 8, .data = {0x82, 9, 0x01, 5, 6, 0x83, 7}},
         {Grey(9), Grey(9), Grey(9), Grey(5), Grey(6), Grey(7)}},
    };
    for (const DecodeCase& c : cases) ExpectDecodes(c);
}

TEST(TgaReader, PacketCrossingLinesInPublishedSample) {
    TMemoryStream stream;
    stream.LoadFromFile(VISTREL_CORPUS "/tga/cross_scan_line.tga");
    TTGAFile tga;
    tga.LoadFromStream(stream);
    // The sample is 2x2 and must decode to white, black, black, white from the top.
    EXPECT_EQ(Pixels(tga.Bitmap), (std::vector<TRGB>{White, Black, Black, White}));
}

TEST(TgaReader, FollowsRowOrderAndDirection) {
    const Bytes line123 = {1, 2, 3};
    const DecodeCase cases[] = {
        {"bottom first", {.width = 1, .height = 2, .descriptor = 0, .data = {0xFF, 0, 0, 0, 0, 0xFF}}, {Red, Blue}},
        {"8-bit right to left",
         {.imageType = 3, .width = 3, .bits = 8, .descriptor = 0x30, .data = line123},
         {Grey(3), Grey(2), Grey(1)}},
        {"24-bit right to left, bottom first",
         {.width = 2, .height = 2, .descriptor = 0x10, .data = {0xFF, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF}},
         {White, Red, Black, Blue}},
        {"1-bit right to left",
         {.imageType = 3, .width = 10, .bits = 1, .descriptor = 0x30, .data = {0b10110000, 0b01000000}},
         Mono("1000001101")},
        {"run-length right to left",
         {.imageType = 11, .width = 3, .bits = 8, .descriptor = 0x30, .data = {0x00, 1, 0x81, 3}},
         {Grey(3), Grey(3), Grey(1)}},
    };
    for (const DecodeCase& c : cases) ExpectDecodes(c);
}

TEST(TgaReader, DataEndingEarlyLeavesTheRestBlack) {
    const DecodeCase cases[] = {
        {"no pixel data", {.width = 2, .height = 2}, std::vector<TRGB>(4, Black)},
        {"uncompressed, one and a half pixels",
         {.width = 2, .height = 2, .data = {0, 0, 0xFF, 0xFF}},
         {Red, Black, Black, Black}},
        {"bottom first: the top rows stay black",
         {.width = 1, .height = 2, .descriptor = 0, .data = {0, 0, 0xFF}},
         {Black, Red}},
        {"raw packet cut short", {.imageType = 10, .width = 3, .data = {0x02, 0, 0, 0xFF}}, {Red, Black, Black}},
        {"run packet without its value", {.imageType = 10, .width = 2, .data = {0x80, 0, 0, 0xFF, 0x80}}, {Red, Black}},
    };
    for (const DecodeCase& c : cases) ExpectDecodes(c);
}

// Uncompressed rows go from a file straight into the bitmap's rows: the same picture as from
// memory, padding at 0; a file cut short reads as far as it goes.
TEST(TgaReader, ReadsAFileStraightIntoItsRows) {
    TempDir dir;
    for (TPixelFormat format : {pf8bit, pf24bit})
        for (const auto& [width, height] : {std::pair{1, 1}, std::pair{5, 3}, std::pair{113, 157}}) {
            SCOPED_TRACE(testing::Message() << width << "x" << height << " format " << int(format));
            const TBitmap original = Pattern(width, height, format);
            const std::string name = dir.File("a.tga");
            TTGAFile written;
            written.AssignBitmap(original);
            written.SaveToFile(name);
            for (const bool cut : {false, true}) {
                // Cutting one byte drops the last byte of the last stored pixel.
                if (cut) std::filesystem::resize_file(name, std::filesystem::file_size(name) - 1);
                TFileStream file(name);
                TTGAFile tga;
                tga.LoadFromStream(file);
                // The file stream and the memory copy of the same bytes must decode alike, whole
                // or cut.
                EXPECT_EQ(Pixels(tga.Bitmap), Pixels(Load(ReadFile(name)))) << (cut ? "cut short" : "whole");
                if (!cut) {
                    // Whole rows are compared, padding included, so padding the reader leaves in
                    // the bitmap must match the original's.
                    EXPECT_TRUE(SameRows(tga.Bitmap, original, tga.Bitmap.BytesPerLine()));
                }
            }
        }
}

// Fuzz finding: a picture zero pixels wide has rows of no bytes, and none may be touched.
TEST(TgaReader, ZeroWidthRunLengthGreyLoadsEmpty) {
    // The loader must return an empty picture rather than fail or write into rows of no bytes.
    const TBitmap b = Load(ReadFile(VISTREL_FUZZ_REGRESSIONS "/tga/zero-width-run-length-grey.tga"));
    EXPECT_EQ(b.Width(), 0);
    EXPECT_TRUE(b.Empty());
}

TEST(TgaReader, ColourMaps) {
    const Bytes indices = {0, 1, 16, 17, 255};
    // Builds a 5-pixel colour-mapped picture whose indices 0, 1, 16, 17 and 255 follow the given
    // map bytes.
    const auto mapped = [&](std::uint16_t first, std::uint16_t length, std::uint8_t entrySize, Bytes map) {
        map.insert(map.end(), indices.begin(), indices.end());
        return Tga{.colorMapType = 1,
                   .imageType = 1,
                   .mapFirst = first,
                   .mapLength = length,
                   .mapEntrySize = entrySize,
                   .width = 5,
                   .bits = 8,
                   .data = map};
    };
    const DecodeCase cases[] = {
        {"16-bit entries from position 16",
         mapped(16, 2, 16, {0xFF, 0x7F, 0x00, 0x7C}),
         {Black, Black, Grey(248), {248, 0, 0}, Black}},
        {"15-bit entries read like 16-bit ones",
         mapped(16, 2, 15, {0xFF, 0x7F, 0x00, 0x7C}),
         {Black, Black, Grey(248), {248, 0, 0}, Black}},
        {"24-bit entries blue first",
         mapped(0, 2, 24, {0x10, 0x20, 0x30, 0xFF, 0, 0}),
         {{0x30, 0x20, 0x10}, Blue, Black, Black, Black}},
        {"32-bit entries with alpha dropped",
         mapped(0, 2, 32, {0x10, 0x20, 0x30, 0x80, 0xFF, 0, 0, 0xFF}),
         {{0x30, 0x20, 0x10}, Blue, Black, Black, Black}},
        {"entries beyond position 255 read past",
         mapped(254, 4, 24, {0, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}),
         {Black, Black, Black, Black, Red}},
        {"colour map from position 65535", mapped(65535, 1, 24, {0xFF, 0xFF, 0xFF}), std::vector<TRGB>(5, Black)},
    };
    for (const DecodeCase& c : cases) ExpectDecodes(c);
}

TEST(TgaReader, PalettesOfGreyAndOneBitPictures) {
    TPalette ramp(256);
    for (int i = 0; i < 256; ++i) ramp[i] = {std::uint8_t(i), std::uint8_t(i), std::uint8_t(i), 0};
    TPalette twoEntries(256);
    // Only entry 1 is filled: the map starts at 1 with one 24-bit entry, stored blue first, and
    // the other 255 entries stay zero.
    twoEntries[1] = {0x30, 0x20, 0x10, 0};
    // 1-bit pictures get this two-entry palette even when the file carries a colour map, as the
    // last case checks.
    const TPalette blackAndWhite = {{0, 0, 0, 0}, {255, 255, 255, 0}};
    struct Case {
        const char* name;
        Tga file;
        TPixelFormat format;
        TPalette palette;
    } cases[] = {
        {"grey", {.imageType = 3, .bits = 8, .data = {0}}, pf8bit, ramp},
        {"grey run-length", {.imageType = 11, .bits = 8, .data = {0x80, 0}}, pf8bit, ramp},
        {"short colour map",
         {.colorMapType = 1,
          .imageType = 1,
          .mapFirst = 1,
          .mapLength = 1,
          .mapEntrySize = 24,
          .bits = 8,
          .data = {0x10, 0x20, 0x30, 1}},
         pf8bit,
         twoEntries},
        {"1-bit", {.imageType = 3, .bits = 1, .data = {0x80}}, pf1bit, blackAndWhite},
        {"1-bit with a colour map",
         {.colorMapType = 1, .imageType = 1, .mapLength = 1, .mapEntrySize = 24, .bits = 1, .data = {1, 2, 3, 0x80}},
         pf1bit,
         blackAndWhite},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TBitmap b = Load(c.file.Build());
        EXPECT_EQ(b.PixelFormat(), c.format);
        EXPECT_EQ(b.Palette(), c.palette);
    }
}

// A stream that is not a memory stream, so the reader has to copy it.
class TPlainStream : public TStream {
public:
    explicit TPlainStream(Bytes bytes) : memory_(std::move(bytes)) {}
    // Every call goes to the inner memory stream, so only the stream's type differs from
    // TMemoryStream.
    std::size_t Read(void* buffer, std::size_t count) override { return memory_.Read(buffer, count); }
    void Write(const void* buffer, std::size_t count) override { memory_.Write(buffer, count); }
    std::uint64_t Size() const override { return memory_.Size(); }
    std::uint64_t Position() const override { return memory_.Position(); }
    void SetPosition(std::uint64_t position) override { memory_.SetPosition(position); }

private:
    TMemoryStream memory_;
};

TEST(TgaReader, ReadsAnyStreamFromItsStart) {
    const Bytes file = Tga{
        .imageType = 10,
        .width = 2,
        .height = 2,
        .descriptor = 0,
        .data = {0x81, 0, 0, 0xFF, 0x01, 0xFF, 0, 0, 0, 0xFF,
                 0}}.Build();
    const std::vector<TRGB> want = {Blue, {0, 0xFF, 0}, Red, Red};
    TPlainStream plain(file);
    TMemoryStream memory(file);
    for (TStream* stream : {static_cast<TStream*>(&plain), static_cast<TStream*>(&memory)}) {
        // Both streams are moved off their start, so the reader must seek to position 0 itself.
        stream->SetPosition(5);
        TTGAFile tga;
        tga.LoadFromStream(*stream);
        EXPECT_EQ(Pixels(tga.Bitmap), want);
    }
}

TEST(TgaRegistration, LoadsTgaFilesThroughThePictureRegistry) {
    TempDir dir;
    const TBitmap picture = Pattern(7, 5, pf8bit);
    TTGAFile tga;
    tga.AssignBitmap(picture);
    // The upper-case extension checks that the registry finds the format regardless of case.
    tga.SaveToFile(dir.File("picture.TGA"));
    {
        // The format stays registered only while this object lives; the check after the block
        // expects "tga" to be gone once it is destroyed.
        TCodecFormats formats;
        const TFileFormat* format = FindFileFormat("tga");
        ASSERT_NE(format, nullptr);
        EXPECT_EQ(format->Description, "TGA-Format");
        // The object Create returns lives only until the end of this line, long enough for the
        // type check.
        EXPECT_NE(dynamic_cast<TTGABitmap*>(format->Create().get()), nullptr);
        const auto loaded = LoadPicture(dir.File("picture.TGA"));
        const auto* bitmap = dynamic_cast<const TBitmap*>(loaded.get());
        ASSERT_NE(bitmap, nullptr);
        EXPECT_EQ(bitmap->Palette(), picture.Palette());
        EXPECT_EQ(Pixels(*bitmap), Pixels(picture));
    }
    EXPECT_EQ(FindFileFormat("tga"), nullptr);
}
