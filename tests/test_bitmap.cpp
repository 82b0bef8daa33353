// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "base/bitmap.h"
#include "base/exceptions.h"
#include "base/palettes.h"
#include "base/picture_registry.h"

using namespace vistrel;

namespace {

// Colours every pixel format keeps exactly.
const TRGB Exact[] = {{0, 0, 0}, {255, 255, 255}, {255, 0, 0}, {0, 255, 0}, {0, 0, 255}};

// Builds a one-row 24-bit bitmap in which each pixel is stored as blue, green, red, the byte order
// Pixel() is then expected to read back.
TBitmap RowOf(const std::vector<TRGB>& colours) {
    TBitmap b(static_cast<int>(colours.size()), 1, pf24bit);
    for (std::size_t x = 0; x < colours.size(); ++x) {
        b.ScanLine(0)[3 * x] = colours[x].Blue;
        b.ScanLine(0)[3 * x + 1] = colours[x].Green;
        b.ScanLine(0)[3 * x + 2] = colours[x].Red;
    }
    return b;
}

}  // namespace

// Rows are padded up to a multiple of 4 bytes: 33 one-bit pixels take 5 bytes and get 8, five
// 24-bit pixels take 15 and get 16, three 15-bit pixels take 6 and get 8, and three pfDevice
// pixels take 12, 4 bytes each.
TEST(Bitmap, RowsArePaddedToFourBytes) {
    struct Case {
        TPixelFormat format;
        int width;
        std::size_t stride;
    } cases[] = {{pf1bit, 1, 4},  {pf1bit, 33, 8}, {pf4bit, 9, 8},   {pf8bit, 5, 8},   {pf15bit, 3, 8},
                 {pf16bit, 2, 4}, {pf24bit, 1, 4}, {pf24bit, 5, 16}, {pf32bit, 3, 12}, {pfDevice, 3, 12}};
    for (const Case& c : cases)
        EXPECT_EQ(TBitmap(c.width, 2, c.format).BytesPerLine(), c.stride) << int(c.format) << " width " << c.width;
}

TEST(Bitmap, EveryFormatKeepsPrimaryColoursThroughConversion) {
    for (TPixelFormat format : {pf1bit, pf4bit, pf8bit, pf15bit, pf16bit, pf24bit, pf32bit, pfDevice}) {
        // One bit keeps only black and white, so the last three primaries are dropped for pf1bit.
        const bool onlyBlackAndWhite = format == pf1bit;
        std::vector<TRGB> colours(std::begin(Exact), std::end(Exact) - (onlyBlackAndWhite ? 3 : 0));
        TBitmap b = RowOf(colours);
        b.SetPixelFormat(format);
        EXPECT_EQ(b.PixelFormat(), format);
        // After a conversion the bitmap carries the default palette of its new format.
        EXPECT_EQ(b.Palette(), DefaultPalette(format));
        // Converted back to 24 bits, every colour must read as it was written.
        b.SetPixelFormat(pf24bit);
        for (std::size_t x = 0; x < colours.size(); ++x)
            EXPECT_EQ(b.Pixel(static_cast<int>(x), 0), colours[x]) << "format " << int(format) << " pixel " << x;
    }
}

// For pf15bit, 130 keeps its top 5 bits (16, shifted to 128) and gets the top 3 of those again as
// low bits (16 >> 2 = 4), giving 132; 7 keeps none and becomes 0, while 255 stays 255. With 6 bits
// for green, pf16bit gives 128 | 2 = 130.
TEST(Bitmap, ConversionRoundsAndMatchesAsDocumented) {
    struct Case {
        TPixelFormat format;
        TRGB in, out;
    } cases[] = {
        {pf15bit, {255, 130, 7}, {255, 132, 0}},     // 5 bits each, the top value widened to 255
        {pf16bit, {255, 130, 7}, {255, 130, 0}},     // green keeps 6 bits
        {pf1bit, {200, 200, 200}, {255, 255, 255}},  // nearer to white
        {pf1bit, {60, 60, 60}, {0, 0, 0}},          {pf4bit, {190, 190, 200}, {192, 192, 192}},  // VGA silver
        {pf8bit, {50, 100, 150}, {51, 102, 153}},                                                // the colour cube
        {pf8bit, {128, 128, 128}, {128, 128, 128}},  // VGA grey is in the 8-bit palette too
    };
    for (const Case& c : cases) {
        TBitmap b = RowOf({c.in});
        b.SetPixelFormat(c.format);
        EXPECT_EQ(b.Pixel(0, 0), c.out) << "format " << int(c.format);
    }
}

// A screen grab takes its own way to 15, 16 and 24 bits, straight from the 32-bit pixels; it
// must give the bytes the way through colours gives from the same picture at 24 bits, for every
// row padding, whatever the grab left in the filler byte.
TEST(Bitmap, GrabsConvertToTheSameBytesAsTwentyFourBitPictures) {
    constexpr int Rows = 2;
    // Fixed seeds make the random pixels the same on every run.
    std::mt19937 random(7);
    // Widths 1 to 5 give every remainder of row length modulo 4, so every padding size is covered.
    for (int width = 1; width <= 5; ++width) {
        TBitmap picture(width, Rows, pf24bit);
        TBitmap grab(width, Rows, pfDevice);
        for (int y = 0; y < Rows; ++y)
            for (int x = 0; x < width; ++x) {
                // The grab and the picture get the same three colour bytes; the grab's fourth byte
                // is random filler the conversion must ignore.
                for (int i = 0; i < 3; ++i)
                    picture.ScanLine(y)[3 * x + i] = grab.ScanLine(y)[4 * x + i] = static_cast<std::uint8_t>(random());
                grab.ScanLine(y)[4 * x + 3] = static_cast<std::uint8_t>(random());
            }
        for (TPixelFormat format : {pf15bit, pf16bit, pf24bit}) {
            TBitmap expected = picture;
            expected.SetPixelFormat(format);
            TBitmap converted = grab;
            converted.SetPixelFormat(format);
            // Bytes a row really uses: width 5 at 16 bits uses 10 of a 12-byte stride, and the 2
            // bytes left over must be zero.
            const std::size_t used = static_cast<std::size_t>(width) * BitsPerPixel(format) / 8;
            for (int y = 0; y < Rows; ++y) {
                const std::uint8_t* row = converted.ScanLine(y);
                EXPECT_TRUE(std::equal(row, row + used, expected.ScanLine(y)))
                    << "format " << int(format) << " width " << width << " row " << y;
                EXPECT_TRUE(
                    std::all_of(row + used, row + converted.BytesPerLine(), [](std::uint8_t b) { return b == 0; }))
                    << "padding, format " << int(format) << " width " << width << " row " << y;
            }
        }
    }
}

// Formats of no more bytes a row are written over the old rows, from the top down: every row
// of every width must come out as the colours it held, whatever lay where it is written.
TEST(Bitmap, ConversionInPlaceKeepsEveryRow) {
    constexpr int Rows = 5;
    std::mt19937 random(11);
    // Widens a 5-bit channel the way the conversion is expected to: the top 5 bits, then their top
    // 3 as low bits, so 130 gives 132; expand6 keeps 6 bits and repeats their top 2, so 130 stays
    // 130.
    const auto expand5 = [](std::uint8_t v) { return static_cast<std::uint8_t>((v >> 3) << 3 | (v >> 3) >> 2); };
    const auto expand6 = [](std::uint8_t v) { return static_cast<std::uint8_t>((v >> 2) << 2 | (v >> 2) >> 4); };
    // Each target stores a row in no more bytes than its source; width 113 gives rows long enough
    // for converted and old rows to overlap at many offsets.
    for (TPixelFormat from : {pfDevice, pf32bit, pf24bit})
        for (TPixelFormat to : {pf24bit, pf16bit, pf15bit, pf8bit})
            for (int width : {1, 2, 3, 4, 5, 7, 9, 113}) {
                if (to == from) continue;
                TBitmap picture(width, Rows, from);
                // Only the used bytes are filled; the padding keeps whatever the constructor left
                // there.
                const std::size_t bytes = static_cast<std::size_t>(width) * BitsPerPixel(from) / 8;
                for (int y = 0; y < Rows; ++y)
                    std::generate_n(picture.ScanLine(y), bytes, [&] { return static_cast<std::uint8_t>(random()); });
                TBitmap converted = picture;
                converted.SetPixelFormat(to);
                for (int y = 0; y < Rows; ++y)
                    for (int x = 0; x < width; ++x) {
                        const TRGB c = picture.Pixel(x, y);
                        TRGB want = c;
                        if (to == pf15bit) want = {expand5(c.Red), expand5(c.Green), expand5(c.Blue)};
                        if (to == pf16bit) want = {expand5(c.Red), expand6(c.Green), expand5(c.Blue)};
                        if (to == pf8bit) {
                            // An 8-bit target is expected to hold the default palette's nearest
                            // entry to each colour.
                            const TPaletteEntry& e = DefaultPalette(pf8bit)[NearestIndex(DefaultPalette(pf8bit), c)];
                            want = {e.peRed, e.peGreen, e.peBlue};
                        }
                        ASSERT_EQ(converted.Pixel(x, y), want) << "from " << int(from) << " to " << int(to) << " width "
                                                               << width << " pixel " << x << "," << y;
                    }
            }
}

// Monochrome keeps only exact white: 254 in one channel and the grey 200 both go black, whereas a
// plain pf1bit conversion turns 200 into white.
TEST(Bitmap, MonochromeKeepsOnlyPureWhite) {
    TBitmap b = RowOf({{255, 255, 255}, {254, 255, 255}, {0, 0, 0}, {200, 200, 200}});
    b.SetMonochrome(true);
    EXPECT_TRUE(b.Monochrome());
    EXPECT_EQ(b.PixelFormat(), pf1bit);
    b.SetPixelFormat(pf24bit);
    const TRGB white{255, 255, 255}, black{};
    EXPECT_EQ(b.Pixel(0, 0), white);
    EXPECT_EQ(b.Pixel(1, 0), black);
    EXPECT_EQ(b.Pixel(2, 0), black);
    EXPECT_EQ(b.Pixel(3, 0), black);
}

// With a one-entry palette, index 200 lies beyond it and must read as black rather than beyond the
// palette's end.
TEST(Bitmap, PaletteIndicesBeyondThePaletteReadAsBlack) {
    TBitmap b(2, 1, pf8bit);
    b.SetPalette({{10, 20, 30, 0}});
    b.ScanLine(0)[0] = 0;
    b.ScanLine(0)[1] = 200;
    EXPECT_EQ(b.Pixel(0, 0), (TRGB{10, 20, 30}));
    EXPECT_EQ(b.Pixel(1, 0), TRGB{});
}

// The halftone palette starts with the VGA colours; its colour cube begins at 16 with index 16 +
// 36r + 6g + b, so r = 5, g = 0, b = 5 gives 255, 0, 255. The last entry is only checked for red
// equal to blue.
TEST(Bitmap, HalftonePaletteHoldsVgaCubeAndGreys) {
    const TPalette& p = HalftonePalette();
    ASSERT_EQ(p.size(), 256u);
    EXPECT_TRUE(std::equal(VgaPalette().begin(), VgaPalette().end(), p.begin()));
    EXPECT_EQ(p[16 + 5 * 36 + 0 * 6 + 5], (TPaletteEntry{255, 0, 255, 0}));
    EXPECT_EQ(p[255].peRed, p[255].peBlue);
}

// Lookups ignore case in both directions: "BMP" and "Bmp" find the format, FileExtension returns
// the extension in lower case, ignores the dot in a folder name, and gives "" for a name without
// one.
TEST(PictureRegistry, MatchesExtensionsWithoutCase) {
    ASSERT_NE(FindFileFormat("BMP"), nullptr);
    EXPECT_EQ(FindFileFormat("Bmp")->Extension, "bmp");
    EXPECT_EQ(FileExtension("/a.b/picture.PCX"), "pcx");
    EXPECT_EQ(FileExtension("/a.b/picture"), "");
    // Registered as "XyZ" and removed as "XYZ", so registering and unregistering ignore case too.
    RegisterFileFormat("XyZ", "Test", [] { return std::make_unique<TBitmap>(); });
    EXPECT_NE(FindFileFormat("xyz"), nullptr);
    UnregisterFileFormat("XYZ");
    EXPECT_EQ(FindFileFormat("xyz"), nullptr);
}

TEST(PictureRegistry, UnknownExtensionIsRefused) {
    try {
        LoadPicture("/tmp/picture.qqq");
        // Reached only if LoadPicture returns without throwing.
        FAIL();
    } catch (const EInvalidGraphic& e) {
        // Which error, with the extension apart for the translation; and as it reads.
        EXPECT_EQ(e.Source(), SUnknownExtension);
        // The extension is passed without its dot, as a separate argument of the error's first
        // text.
        EXPECT_EQ(e.Texts().front().Arguments, std::vector<std::string>{"qqq"});
        EXPECT_EQ(e.Message(), "Unknown picture file extension (.qqq)");
    }
}
