// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <functional>
#include <new>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "base/exceptions.h"
#include "base/files.h"
#include "base/palettes.h"
#include "base/picture_registry.h"
#include "codecs/codec_formats.h"
#include "codecs/gfx_common.h"
#include "codecs/pcx/gfx_pcx.h"
#include "test_bytes.h"
#include "test_support.h"

using namespace vistrel;

namespace {

using Bytes = std::vector<std::uint8_t>;

constexpr std::size_t HeaderSize = 128;
constexpr std::size_t TrailerSize = 769;

Bytes Save(const TBitmap& bitmap) {
    TPCXFile file;
    file.AssignBitmap(bitmap);
    TMemoryStream stream;
    file.SaveToStream(stream);
    return stream.Bytes();
}

TBitmap Load(const Bytes& bytes) {
    TPCXFile file;
    TMemoryStream stream(bytes);
    file.LoadFromStream(stream);
    return file.Bitmap;
}

Bytes Concat(std::initializer_list<Bytes> parts) {
    Bytes all;
    for (const Bytes& part : parts) all.insert(all.end(), part.begin(), part.end());
    return all;
}

Bytes Repeat(std::size_t count, std::uint8_t value) { return Bytes(count, value); }

// The bytes of a bitmap row that hold pixels, without the padding to four bytes.
Bytes RowBytes(const TBitmap& bitmap, int y) {
    const std::uint8_t* row = bitmap.ScanLine(y);
    return Bytes(row, row + (static_cast<std::size_t>(bitmap.Width()) * BitsPerPixel(bitmap.PixelFormat()) + 7) / 8);
}

TBitmap FromRows(TPixelFormat format, int width, const std::vector<Bytes>& rows) {
    TBitmap bitmap(width, static_cast<int>(rows.size()), format);
    for (int y = 0; y < bitmap.Height(); ++y) std::copy(rows[y].begin(), rows[y].end(), bitmap.ScanLine(y));
    return bitmap;
}

// Rows made of stretches of random length and value: single bytes, runs longer than 63 and
// bytes that read as count bytes all occur.
void FillWithRuns(TBitmap& bitmap, unsigned seed) {
    std::mt19937 random(seed);
    for (int y = 0; y < bitmap.Height(); ++y) {
        std::uint8_t* row = bitmap.ScanLine(y);
        const std::size_t size = RowBytes(bitmap, y).size();
        for (std::size_t x = 0; x < size;) {
            const std::size_t length = std::min<std::size_t>(random() % 2 ? 1 : 1 + random() % 140, size - x);
            std::fill_n(row + x, length, static_cast<std::uint8_t>(random()));
            x += length;
        }
    }
}

TPalette DistinctPalette() {
    TPalette palette;
    for (int i = 0; i < 256; ++i)
        palette.push_back(
            {static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(255 - i), static_cast<std::uint8_t>(i * 7), 0});
    return palette;
}

// Run-length coding as plainly as it can be written: runs of at most 63 equal bytes within one
// plane, single bytes below 0xC0 as themselves.
Bytes PlainEncode(const std::uint8_t* plane, std::size_t size) {
    Bytes out;
    for (std::size_t i = 0; i < size;) {
        std::size_t count = 1;
        while (count < 63 && i + count < size && plane[i + count] == plane[i]) ++count;
        if (count > 1 || plane[i] >= 0xC0) out.push_back(static_cast<std::uint8_t>(0xC0 | count));
        out.push_back(plane[i]);
        i += count;
    }
    return out;
}

// What lies between header and trailer: each line as its planes, red, green, blue for 24 bits.
Bytes PlainBody(const TBitmap& bitmap) {
    Bytes body;
    const std::size_t width = bitmap.Width();
    for (int y = 0; y < bitmap.Height(); ++y) {
        const std::uint8_t* row = bitmap.ScanLine(y);
        if (bitmap.PixelFormat() == pf8bit) {
            body = Concat({body, PlainEncode(row, width)});
            continue;
        }
        for (int colour : {2, 1, 0}) {
            Bytes plane(width);
            for (std::size_t x = 0; x < width; ++x) plane[x] = row[3 * x + colour];
            body = Concat({body, PlainEncode(plane.data(), width)});
        }
    }
    return body;
}

// The header fields the reader's tests vary; everything else is 0.
struct THeader {
    std::uint8_t Version = 5;
    std::uint8_t BitsPerPixel = 8;
    std::uint16_t XMin = 0, YMin = 0, XMax = 0, YMax = 0;
    std::uint8_t Planes = 1;
    std::uint16_t BytesPerLine = 1;
    std::array<std::uint8_t, 48> ColorMap{};
};

Bytes PcxFile(const THeader& h, const Bytes& body) {
    Bytes file(HeaderSize, 0);
    file[0] = 10;
    file[1] = h.Version;
    file[2] = 1;
    file[3] = h.BitsPerPixel;
    PutLE16(file, 4, h.XMin);
    PutLE16(file, 6, h.YMin);
    PutLE16(file, 8, h.XMax);
    PutLE16(file, 10, h.YMax);
    std::copy(h.ColorMap.begin(), h.ColorMap.end(), file.begin() + 16);
    file[65] = h.Planes;
    PutLE16(file, 66, h.BytesPerLine);
    return Concat({file, body});
}

// count zero bytes, coded as runs.
Bytes ZeroRuns(std::size_t count) {
    Bytes out;
    for (; count >= 63; count -= 63) out.insert(out.end(), {0xFF, 0});
    if (count > 0) out.insert(out.end(), {static_cast<std::uint8_t>(0xC0 | count), 0});
    return out;
}

template <typename E>
void ExpectThrowMessage(const std::function<void()>& action, const std::string& message, const std::string& what) {
    try {
        action();
        ADD_FAILURE() << what << ": nothing thrown";
    } catch (const E& e) {
        EXPECT_EQ(e.Message(), message) << what;
    } catch (const std::exception& e) {
        ADD_FAILURE() << what << ": wrong exception: " << e.what();
    }
}

}  // namespace

// --- Writing ---

TEST(PcxWriter, OneWhitePixelMakesA135ByteFile) {
    TBitmap white(1, 1, pf24bit);
    std::fill_n(white.ScanLine(0), 3, 0xFF);
    Bytes header = {10, 5, 1, 8, 0, 0, 0, 0, 0, 0, 0, 0, 96, 0, 96, 0};
    header = Concat({header, Repeat(48, 0), {0, 3, 1, 0, 1, 0, 0, 0, 0, 0}, Repeat(54, 0)});
    const Bytes expected = Concat({header, {0xC1, 0xFF, 0xC1, 0xFF, 0xC1, 0xFF, 0x0C}});
    ASSERT_EQ(expected.size(), 135u);
    EXPECT_EQ(Save(white), expected);
}

TEST(PcxWriter, CodesEachPlaneOfEachLineOnItsOwn) {
    struct Case {
        const char* what;
        TBitmap bitmap;
        Bytes body;
    } cases[] = {
        {"130 equal bytes", FromRows(pf8bit, 130, {Repeat(130, 5)}), {0xFF, 5, 0xFF, 5, 0xC4, 5}},
        {"63 and one more", FromRows(pf8bit, 64, {Repeat(64, 7)}), {0xFF, 7, 7}},
        {"single, pair, high single", FromRows(pf8bit, 4, {{5, 6, 6, 200}}), {5, 0xC2, 6, 0xC1, 200}},
        {"0xBF and 0xC0", FromRows(pf8bit, 2, {{0xBF, 0xC0}}), {0xBF, 0xC1, 0xC0}},
        {"each line on its own", FromRows(pf8bit, 2, {{7, 7}, {7, 7}}), {0xC2, 7, 0xC2, 7}},
        {"runs stop at each plane's end", FromRows(pf24bit, 2, {Repeat(6, 7)}), {0xC2, 7, 0xC2, 7, 0xC2, 7}},
        {"planes red, green, blue", FromRows(pf24bit, 1, {{1, 2, 3}}), {3, 2, 1}},
    };
    for (const Case& c : cases) {
        const Bytes file = Save(c.bitmap);
        const std::size_t trailer = c.bitmap.PixelFormat() == pf8bit ? TrailerSize : 1;
        EXPECT_EQ(file.size(), HeaderSize + c.body.size() + trailer) << c.what;
        if (file.size() < HeaderSize + trailer) continue;
        EXPECT_EQ(Bytes(file.begin() + HeaderSize, file.end() - trailer), c.body) << c.what;
        EXPECT_EQ(file[file.size() - trailer], 0x0C) << c.what;
    }
}

TEST(PcxWriter, EightBitHeaderAndPaletteTrailer) {
    TBitmap bitmap(3, 2, pf8bit);  // the standard 256-colour palette
    const Bytes file = Save(bitmap);
    EXPECT_EQ(file[8], 2);   // XMax
    EXPECT_EQ(file[10], 1);  // YMax
    EXPECT_EQ(file[65], 1);  // Planes
    EXPECT_EQ(file[66], 3);  // BytesPerLine: odd widths are not padded
    EXPECT_EQ(file[67], 0);
    const TPalette& palette = bitmap.Palette();
    ASSERT_EQ(file[file.size() - TrailerSize], 0x0C);
    for (std::size_t i = 0; i < 256; ++i) {
        const Bytes want = {palette[i].peRed, palette[i].peGreen, palette[i].peBlue};
        const auto trailerEntry = file.end() - TrailerSize + 1 + 3 * i;
        EXPECT_EQ(Bytes(trailerEntry, trailerEntry + 3), want) << "trailer entry " << i;
        if (i < 16) {
            EXPECT_EQ(Bytes(file.begin() + 16 + 3 * i, file.begin() + 19 + 3 * i), want) << "map entry " << i;
        }
    }

    // Entries a short palette lacks are written as 0.
    bitmap.SetPalette({{1, 2, 3, 0}, {4, 5, 6, 0}});
    const Bytes shortPalette = Save(bitmap);
    EXPECT_EQ(Bytes(shortPalette.begin() + 16, shortPalette.begin() + 64), Concat({{1, 2, 3, 4, 5, 6}, Repeat(42, 0)}));
    EXPECT_EQ(Bytes(shortPalette.end() - TrailerSize, shortPalette.end()),
              Concat({{0x0C, 1, 2, 3, 4, 5, 6}, Repeat(762, 0)}));
}

TEST(PcxWriter, MatchesPlainRunLengthCoding) {
    for (TPixelFormat format : {pf8bit, pf24bit})
        for (int width : {1, 2, 7, 8, 9, 63, 64, 65, 127, 128, 129, 200, 1000}) {
            TBitmap bitmap(width, 5, format);
            FillWithRuns(bitmap, width);
            const Bytes file = Save(bitmap);
            const std::size_t trailer = format == pf8bit ? TrailerSize : 1;
            EXPECT_GE(file.size(), HeaderSize + trailer);
            if (file.size() < HeaderSize + trailer) continue;
            EXPECT_EQ(Bytes(file.begin() + HeaderSize, file.end() - trailer), PlainBody(bitmap))
                << "format " << int(format) << " width " << width;
        }

    // A run of 63, 64 or 65 bytes, then nothing but single bytes.
    for (std::size_t run : {63, 64, 65}) {
        Bytes row = Repeat(run, 9);
        for (int i = 0; i < 135; ++i) row.push_back(static_cast<std::uint8_t>(i * 3 + 1));
        const TBitmap bitmap = FromRows(pf8bit, static_cast<int>(row.size()), {row});
        const Bytes file = Save(bitmap);
        EXPECT_EQ(Bytes(file.begin() + HeaderSize, file.end() - TrailerSize), PlainBody(bitmap)) << "run " << run;
    }
}

TEST(PcxWriter, RefusesWhatItCannotWrite) {
    const std::string formats = "PCX pictures can be written with 8 or 24 bits per pixel only";
    const std::string sizes = "PCX pictures must be 1 to 65535 pixels wide and high";
    const std::string trueColorWidth = "24-bit PCX pictures can be at most 21845 pixels wide";
    struct Case {
        int width, height;
        TPixelFormat format;
        std::string message;
    } cases[] = {
        {4, 4, pf1bit, formats},
        {4, 4, pf4bit, formats},
        {4, 4, pf15bit, formats},
        {4, 4, pf16bit, formats},
        {4, 4, pf32bit, formats},
        {4, 4, pfDevice, formats},
        {0, 4, pf8bit, sizes},
        {4, 0, pf24bit, sizes},
        {65536, 1, pf8bit, sizes},
        {1, 65536, pf8bit, sizes},
        {21846, 1, pf24bit, trueColorWidth},
    };
    for (const Case& c : cases) {
        TPCXFile file;
        file.AssignBitmap(TBitmap(c.width, c.height, c.format));
        TMemoryStream stream;
        const std::string what =
            std::to_string(c.width) + "x" + std::to_string(c.height) + " format " + std::to_string(int(c.format));
        ExpectThrowMessage<EInvalidGraphicOperation>([&] { file.SaveToStream(stream); }, c.message, what);
        EXPECT_EQ(stream.Size(), 0u) << what << ": nothing is written";
    }
}

TEST(PcxWriter, SaveToFileIsAllOrNothing) {
    TempDir dir;
    const std::string name = dir.File("a.pcx");
    TBitmap bitmap(5, 3, pf24bit);
    FillWithRuns(bitmap, 1);
    TPCXFile file;
    file.AssignBitmap(bitmap);
    file.SaveToFile(name);
    const Bytes written = ReadWholeFile(name);
    EXPECT_EQ(written, Save(bitmap));

    // A picture the writer refuses leaves the earlier file as it was.
    file.AssignBitmap(TBitmap(5, 3, pf4bit));
    EXPECT_THROW(file.SaveToFile(name), EInvalidGraphicOperation);
    EXPECT_EQ(ReadWholeFile(name), written);

    // A file that cannot be created fails with the platform's error, not the codec's.
    file.AssignBitmap(bitmap);
    const std::string impossible = name + "/b.pcx";  // below a file, not a folder
    try {
        file.SaveToFile(impossible);
        ADD_FAILURE() << "nothing thrown";
    } catch (const EGraphicFormat& e) {
        ADD_FAILURE() << "the codec's error: " << e.what();
    } catch (const EFileError& e) {
        EXPECT_EQ(e.Message(), "Cannot create file \"" + impossible + "\". Not a directory");
    }
    EXPECT_EQ(ReadWholeFile(name), written);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()), {}), 1) << "nothing else was left";
}

// --- Round trips ---

TEST(PcxRoundTrip, KeepsSizePixelsAndPalette) {
    struct Size {
        int width, height;
    };
    std::vector<Size> sizes = {{1, 1}, {113, 157}, {163, 109}};
    for (int width : {3, 4, 5, 7, 8, 9, 15, 16, 17, 31, 32, 33, 63, 64, 65}) sizes.push_back({width, 3});
    for (TPixelFormat format : {pf8bit, pf24bit}) {
        std::vector<Size> all = sizes;
        all.push_back({1, 65535});
        all.push_back({format == pf8bit ? 65535 : 21845, 1});  // the widest a line buffer holds
        for (const Size& size : all) {
            TBitmap bitmap(size.width, size.height, format);
            FillWithRuns(bitmap, size.width * 31 + size.height);
            if (format == pf8bit) bitmap.SetPalette(DistinctPalette());
            const TBitmap back = Load(Save(bitmap));
            const std::string what = std::to_string(size.width) + "x" + std::to_string(size.height) + " format " +
                                     std::to_string(int(format));
            EXPECT_EQ(back.Width(), size.width) << what;
            EXPECT_EQ(back.Height(), size.height) << what;
            EXPECT_EQ(back.PixelFormat(), format) << what;
            EXPECT_EQ(back.Palette(), bitmap.Palette()) << what;
            if (back.Width() == size.width && back.Height() == size.height && back.PixelFormat() == format) {
                EXPECT_TRUE(SameRows(back, bitmap, RowBytes(bitmap, 0).size())) << what;
            }
        }
    }
}

// --- Reading ---

TEST(PcxReader, DecodesSmallHandMadeFiles) {
    struct Case {
        const char* what;
        THeader header;
        Bytes body;
        TPixelFormat format;
        std::vector<Bytes> rows;  // pixel bytes of each row; 24-bit rows as blue, green, red
    } cases[] = {
        {"a run, then a single byte", {.XMax = 3, .BytesPerLine = 4}, {0xC3, 7, 1}, pf8bit, {{7, 7, 7, 1}}},
        {"a count of 0 writes nothing", {.XMax = 1, .BytesPerLine = 2}, {1, 0xC0, 0x55, 2}, pf8bit, {{1, 2}}},
        {"width from XMin to XMax",
         {.XMin = 10, .XMax = 19, .BytesPerLine = 10},
         Repeat(10, 4),
         pf8bit,
         {Repeat(10, 4)}},
        {"height from YMin to YMax", {.YMin = 5, .YMax = 6}, {8, 9}, pf8bit, {{8}, {9}}},
        {"padding bytes of each plane are not pixels",
         {.XMax = 2, .Planes = 3, .BytesPerLine = 4},
         {1, 2, 3, 0x77, 4, 5, 6, 0x77, 7, 8, 9, 0x77},
         pf24bit,
         {{7, 4, 1, 8, 5, 2, 9, 6, 3}}},
        // Red's run of three puts its last 1 into green, so green's 2, 2 reach into blue,
        // whose second 3 is cut at the line's end.
        {"a run crossing into the next plane",
         {.XMax = 1, .Planes = 3, .BytesPerLine = 2},
         {0xC3, 1, 0xC2, 2, 0xC2, 3},
         pf24bit,
         {{2, 1, 1, 3, 2, 1}}},
        {"a run past the line's end is cut",
         {.XMax = 1, .YMax = 1, .BytesPerLine = 2},
         {0xC3, 9, 1, 2},
         pf8bit,
         {{9, 9}, {1, 2}}},
        {"bytes after the last line are ignored",
         {.XMax = 1, .Planes = 3, .BytesPerLine = 2},
         {0xC2, 0x40, 0xC2, 0x40, 0xC2, 0x40, 0x0C, 0x0C},
         pf24bit,
         {Repeat(6, 0x40)}},
    };
    for (const Case& c : cases) {
        TBitmap bitmap;
        try {
            bitmap = Load(PcxFile(c.header, c.body));
        } catch (const std::exception& e) {
            ADD_FAILURE() << c.what << ": " << e.what();
            continue;
        }
        EXPECT_EQ(bitmap.PixelFormat(), c.format) << c.what;
        EXPECT_EQ(bitmap.Height(), static_cast<int>(c.rows.size())) << c.what;
        if (bitmap.Height() != static_cast<int>(c.rows.size())) continue;
        for (int y = 0; y < bitmap.Height(); ++y) EXPECT_EQ(RowBytes(bitmap, y), c.rows[y]) << c.what;
    }
}

TEST(PcxReader, TakesThePaletteFromTheTrailerOnly) {
    const Bytes palette = [] {
        Bytes bytes;
        for (const TPaletteEntry& e : DistinctPalette()) bytes.insert(bytes.end(), {e.peRed, e.peGreen, e.peBlue});
        return bytes;
    }();
    const Bytes pixel = {0x2A};
    struct Case {
        const char* what;
        Bytes file;
        TPalette palette;
    } cases[] = {
        {"trailer", PcxFile({}, Concat({pixel, {0x0C}, palette})), DistinctPalette()},
        {"file shorter than a trailer", PcxFile({}, pixel), HalftonePalette()},
        {"no marker 769 bytes before the end", PcxFile({}, Concat({pixel, {0x0D}, palette})), HalftonePalette()},
    };
    for (const Case& c : cases) {
        const TBitmap bitmap = Load(c.file);
        EXPECT_EQ(bitmap.ScanLine(0)[0], 0x2A) << c.what;
        EXPECT_EQ(bitmap.Palette(), c.palette) << c.what;
    }
}

TEST(PcxReader, DecodesOneBitAndSixteenColourFiles) {
    // Ten pixels of one bit, a plane rounded up to two bytes: 1 is white.
    const TBitmap mono = Load(PcxFile({.BitsPerPixel = 1, .XMax = 9, .BytesPerLine = 2}, {0b10110000, 0b01000000}));
    EXPECT_EQ(mono.PixelFormat(), pf1bit);
    EXPECT_EQ(mono.Palette(), MonochromePalette());
    const TRGB white = {255, 255, 255}, black = {};
    const TRGB monoWant[] = {white, black, white, white, black, black, black, black, black, white};
    for (int x = 0; x < 10; ++x) EXPECT_EQ(mono.Pixel(x, 0), monoWant[x]) << "pixel " << x;

    // Three pixels, plane k giving bit k of the index; the colours are the header's map.
    THeader header = {.BitsPerPixel = 1, .XMax = 2, .Planes = 4, .BytesPerLine = 1};
    for (std::size_t i = 0; i < header.ColorMap.size(); ++i) header.ColorMap[i] = static_cast<std::uint8_t>(i * 5);
    const TBitmap colours = Load(PcxFile(header, {0b10100000, 0b01100000, 0b00000000, 0xC1, 0b11000000}));
    ASSERT_EQ(colours.PixelFormat(), pf4bit);
    EXPECT_EQ(RowBytes(colours, 0), (Bytes{0x9A, 0x30}));  // indices 9, 10, 3
    ASSERT_EQ(colours.Palette().size(), 16u);
    EXPECT_EQ(colours.Palette()[9], (TPaletteEntry{135, 140, 145, 0}));

    TPCXFile sample;
    TMemoryStream stream;
    stream.LoadFromFile(VISTREL_CORPUS "/pcx/p_4_planes.pcx");
    sample.LoadFromStream(stream);
    EXPECT_EQ(sample.Bitmap.ScanLine(0)[0] >> 4, 3);
    stream.LoadFromFile(VISTREL_CORPUS "/pcx/16color.pcx");
    sample.LoadFromStream(stream);
    EXPECT_EQ(sample.Bitmap.Width(), 200);
    EXPECT_EQ(sample.Bitmap.Height(), 168);
    EXPECT_EQ(sample.Bitmap.PixelFormat(), pf4bit);
}

TEST(PcxReader, RefusesFilesItCannotRead) {
    // Each header would decode if its check were missing: the data is there in full.
    struct Case {
        const char* what;
        Bytes file;
        TRefusal reason;
    } cases[] = {
        {"version 3", PcxFile({.Version = 3}, {0}), TRefusal::Version},
        {"a TGA file", ReadWholeFile(VISTREL_CORPUS "/tga/CTC16.TGA"), TRefusal::Version},
        {"XMax below XMin", PcxFile({.XMin = 1, .XMax = 0}, {0}), TRefusal::Bounds},
        {"YMax below YMin", PcxFile({.YMin = 1, .YMax = 0}, {0}), TRefusal::Bounds},
        {"more pixels than any screen: 8193 x 8192",
         PcxFile({.XMax = 8192, .YMax = 8191, .BytesPerLine = 8193},
                 [] {
                     Bytes body;
                     const Bytes line = ZeroRuns(8193);
                     for (int y = 0; y < 8192; ++y) body.insert(body.end(), line.begin(), line.end());
                     return body;
                 }()),
         TRefusal::TooLarge},
        {"a line longer than the line buffer",
         PcxFile({.Planes = 3, .BytesPerLine = 21846}, ZeroRuns(3 * 21846 + 3 * 63)), TRefusal::TooLarge},
        {"8-bit plane narrower than the width", PcxFile({.XMax = 3, .BytesPerLine = 3}, {1, 2, 3}),
         TRefusal::ShortLines},
        {"1-bit plane narrower than the width", PcxFile({.BitsPerPixel = 1, .XMax = 8, .BytesPerLine = 1}, {0}),
         TRefusal::ShortLines},
        {"2 bits, 1 plane", PcxFile({.BitsPerPixel = 2, .XMax = 3}, {0}), TRefusal::Layout},
        {"8 bits, 4 planes", PcxFile({.Planes = 4}, {1, 2, 3, 4}), TRefusal::Layout},
        {"1 bit, 3 planes", PcxFile({.BitsPerPixel = 1, .Planes = 3}, {0, 0, 0}), TRefusal::Layout},
        {"the last line missing", PcxFile({.XMax = 1, .YMax = 1, .BytesPerLine = 2}, {1, 2}), TRefusal::Data},
        {"data ending after a count byte", PcxFile({.XMax = 1, .BytesPerLine = 2}, {0xC2}), TRefusal::Data},
        {"no data", PcxFile({}, {}), TRefusal::Data},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        try {
            Load(c.file);
            ADD_FAILURE() << "the file was read";
        } catch (const EGraphicFormat& e) {
            // One designed message for every reason but the version; the reason says which check refused.
            EXPECT_EQ(e.Message(), c.reason == TRefusal::Version ? SPcxVersion : SPcxError);
            EXPECT_EQ(e.Reason(), c.reason);
        }
    }

    // A file too short for the header fails in reading it, as any short read.
    ExpectThrowMessage<EReadError>([] { Load({10, 5, 1, 8}); }, SReadError, "four bytes");
}

namespace {

// A stream that is not in memory, so that the reader copies it, and whose reads after the header
// fail as fail() does.
class TFailingAfterHeader : public TStream {
public:
    TFailingAfterHeader(Bytes bytes, std::function<void()> fail) : bytes_(std::move(bytes)), fail_(std::move(fail)) {}

    std::size_t Read(void* buffer, std::size_t count) override {
        if (reads_++ > 0) fail_();
        return bytes_.Read(buffer, count);
    }
    void Write(const void*, std::size_t) override { throw EWriteError(); }
    std::uint64_t Size() const override { return bytes_.Size(); }
    std::uint64_t Position() const override { return bytes_.Position(); }
    void SetPosition(std::uint64_t position) override { bytes_.SetPosition(position); }

private:
    TMemoryStream bytes_;
    std::function<void()> fail_;
    int reads_ = 0;
};

}  // namespace

// The reader reports what is wrong with a file as "PCX Error", but running out of memory is no
// fault of the file: that failure travels on as it is.
TEST(PcxReader, PassesAnAllocationFailureOn) {
    const Bytes file = Save(TBitmap(2, 2, pf24bit));
    TPCXFile pcx;
    TFailingAfterHeader outOfMemory(file, [] { throw std::bad_alloc(); });
    EXPECT_THROW(pcx.LoadFromStream(outOfMemory), std::bad_alloc);
    TFailingAfterHeader readFailure(file, [] { throw EReadError(); });
    ExpectThrowMessage<EGraphicFormat>([&] { pcx.LoadFromStream(readFailure); }, SPcxError, "a failing read");
}

namespace {

// Decoding as plainly as it can be written, bounded to the line: one byte at a time, the write
// position running on across planes. Empty when the data ends too soon.
std::optional<std::vector<Bytes>> PlainDecode(const Bytes& body, std::size_t planeBytes, int planes, int height) {
    std::vector<Bytes> lines;
    std::size_t in = 0;
    for (int y = 0; y < height; ++y) {
        Bytes line(planeBytes * planes);
        std::size_t position = 0;
        for (int plane = 0; plane < planes; ++plane)
            for (std::size_t written = 0; written < planeBytes;) {
                if (in == body.size()) return std::nullopt;
                std::uint8_t value = body[in++];
                std::size_t count = 1;
                if (value >= 0xC0) {
                    if (in == body.size()) return std::nullopt;
                    count = value & 0x3F;
                    value = body[in++];
                }
                for (std::size_t i = 0; i < count; ++i, ++position)
                    if (position < line.size()) line[position] = value;
                written += count;
            }
        lines.push_back(line);
    }
    return lines;
}

// Random coded data: single bytes, stretches of them, and runs of any count, 0 included, that
// often reach past the end of their plane.
Bytes RandomBody(std::mt19937& random, std::size_t size) {
    Bytes body;
    while (body.size() < size) {
        switch (random() % 3) {
        case 0: body.push_back(static_cast<std::uint8_t>(random() % 0xC0)); break;
        case 1:
            for (int n = 8 + random() % 20; n > 0; --n) body.push_back(static_cast<std::uint8_t>(random() % 0xC0));
            break;
        default:
            body.insert(body.end(),
                        {static_cast<std::uint8_t>(0xC0 | random() % 64), static_cast<std::uint8_t>(random())});
        }
    }
    return body;
}

}  // namespace

TEST(PcxReader, DecodesWhatAPlainDecoderDecodes) {
    std::mt19937 random(7);
    for (int round = 0; round < 400; ++round) {
        const bool trueColor = random() % 2;
        const int planes = trueColor ? 3 : 1;
        const int width = 1 + random() % 40;
        const int height = 1 + random() % 6;
        const auto bytesPerLine = static_cast<std::uint16_t>(width + random() % 4);
        Bytes body = RandomBody(random, height * planes * (bytesPerLine + 4));
        if (round % 4 == 0) body.resize(random() % body.size());  // often too short
        const auto lines = PlainDecode(body, bytesPerLine, planes, height);
        const Bytes file = PcxFile({.XMax = static_cast<std::uint16_t>(width - 1),
                                    .YMax = static_cast<std::uint16_t>(height - 1),
                                    .Planes = static_cast<std::uint8_t>(planes),
                                    .BytesPerLine = bytesPerLine},
                                   body);
        const std::string what = "round " + std::to_string(round);
        if (!lines) {
            ExpectThrowMessage<EGraphicFormat>([&] { Load(file); }, SPcxError, what);
            continue;
        }
        const TBitmap bitmap = Load(file);
        for (int y = 0; y < height; ++y) {
            const Bytes& line = (*lines)[y];
            Bytes want;
            for (int x = 0; x < width; ++x) {
                if (trueColor)
                    want.insert(want.end(), {line[2 * bytesPerLine + x], line[bytesPerLine + x], line[x]});
                else
                    want.push_back(line[x]);
            }
            ASSERT_EQ(RowBytes(bitmap, y), want) << what << " row " << y;
        }
    }
}

// --- Registration ---

TEST(PcxRegistration, LoadsPcxFilesThroughThePictureRegistry) {
    TempDir dir;
    TBitmap bitmap(7, 5, pf8bit);
    FillWithRuns(bitmap, 3);
    TPCXFile file;
    file.AssignBitmap(bitmap);
    file.SaveToFile(dir.File("picture.PCX"));
    const Bytes broken = PcxFile({.Version = 3}, {0});
    WriteFileAtomically(dir.File("broken.pcx"), broken.data(), broken.size());

    {
        const TCodecFormats formats;
        const TFileFormat* format = FindFileFormat("pcx");
        ASSERT_NE(format, nullptr);
        EXPECT_EQ(format->Description, "PCX-Format");
        const auto picture = LoadPicture(dir.File("picture.PCX"));
        ASSERT_NE(dynamic_cast<TPCXBitmap*>(picture.get()), nullptr);
        const auto& loaded = dynamic_cast<const TBitmap&>(*picture);
        EXPECT_EQ(loaded.PixelFormat(), pf8bit);
        EXPECT_EQ(loaded.Palette(), bitmap.Palette());
        for (int y = 0; y < bitmap.Height(); ++y) EXPECT_EQ(RowBytes(loaded, y), RowBytes(bitmap, y));
        EXPECT_THROW(LoadPicture(dir.File("broken.pcx")), EGraphicFormat);
    }
    EXPECT_EQ(FindFileFormat("pcx"), nullptr);
}
