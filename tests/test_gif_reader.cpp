// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/exceptions.h"
#include "codecs/gif/gif_image.h"
#include "codecs/gif/gif_lzw_encoder.h"
#include "test_bytes.h"

using namespace vistrel;
using Bytes = std::vector<std::uint8_t>;

namespace {

// The left operand is taken by value, so appending to that copy leaves the caller's vector
// unchanged, which lets byte strings be built as chains of `+`.
Bytes operator+(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Copies the characters as bytes with no terminator, so "GIF89a" gives exactly six bytes.
Bytes Text(const std::string& s) { return Bytes(s.begin(), s.end()); }

// One 1x1 picture of index 5: minimum code size 8, codes 256 (clear), 5, 257 (end).
const Bytes PixelFive = {0x08, 0x04, 0x00, 0x0B, 0x04, 0x04, 0x00};

// Eight colours; entry i is (i, 10 i, 20 i).
Bytes EightColours() {
    Bytes table;
    // Entry 3, for example, is (3, 30, 60); eight entries make 24 bytes, the size the default
    // packed byte announces.
    for (int i = 0; i < 8; ++i) table = table + Bytes{std::uint8_t(i), std::uint8_t(10 * i), std::uint8_t(20 * i)};
    return table;
}

// A GIF stream built field by field; the defaults are a 1x1 screen with an 8-colour table.
struct Gif {
    std::string signature = "GIF89a";
    int width = 1, height = 1;
    // In the GIF screen descriptor the top bit says a global table follows and the low three bits
    // n give 2^(n+1) entries: 0x82 gives 8, 0x83 gives 16 and 0x91 gives 4.
    std::uint8_t packed = 0x82;
    std::uint8_t background = 0, aspect = 0;
    Bytes colours = EightColours();
    Bytes blocks = {};  // everything after the global table

    // Fields go out in GIF header order with little-endian sizes; the colour bytes are appended
    // whatever packed says, so a test can make the table and the flag disagree.
    Bytes Build() const {
        return Text(signature) + LE16(width) + LE16(height) + Bytes{packed, background, aspect} + colours + blocks;
    }
};

// The image descriptor starts with 0x2C, and its packed byte uses 0x40 for interlace and 0x80 for
// a local table; the caller must pass a table only when packed says one follows.
Bytes Image(int left, int top, int width, int height, std::uint8_t packed, const Bytes& data, const Bytes& table = {}) {
    return Bytes{0x2C} + LE16(left) + LE16(top) + LE16(width) + LE16(height) + Bytes{packed} + table + data;
}

// Graphic control extension: packed bit 0 marks the index as transparent and bits 2-4 hold the
// disposal, so 0x05 means transparent with disposal 1; the delay is in hundredths of a second.
Bytes Control(std::uint8_t packed, int delay, std::uint8_t index) {
    return Bytes{0x21, 0xF9, 4, packed} + LE16(delay) + Bytes{index, 0};
}

Bytes Comment(const std::string& line) {
    // The length is a single byte, so the text must stay under 256 characters to remain one valid
    // sub-block.
    return Bytes{0x21, 0xFE, static_cast<std::uint8_t>(line.size())} + Text(line) + Bytes{0};
}

Bytes Looping(const std::string& identifier, int count) {
    // The identifier must be exactly 11 characters for the block size of 11 to hold; the loop
    // count goes in a 3-byte sub-block after the byte 1.
    return Bytes{0x21, 0xFF, 11} + Text(identifier) + Bytes{3, 1} + LE16(count) + Bytes{0};
}

// Image data for 8-bit rows, top row first.
Bytes Encoded(const std::vector<Bytes>& rows) {
    Bytes pixels;
    for (const Bytes& row : rows) pixels = pixels + row;
    // The width comes from the first row, so there must be at least one row and all rows must have
    // its length.
    const int width = static_cast<int>(rows[0].size());
    TMemoryStream stream;
    WriteGIFData(stream, {width, static_cast<int>(rows.size()), 8, pixels.data(), width});
    return stream.Bytes();
}

void Load(TGIFImage& gif, const Bytes& file) {
    TMemoryStream stream(file);
    // Any exception from the reader reaches the test unchanged.
    gif.LoadFromStream(stream);
}

Bytes Save(const TGIFImage& gif) {
    TMemoryStream stream;
    gif.SaveToStream(stream);
    return stream.Bytes();
}

// Palette index of a pixel in a 1-, 4- or 8-bit bitmap.
int Index(const TBitmap& b, int x, int y) {
    const std::uint8_t* row = b.ScanLine(y);
    switch (b.PixelFormat()) {
    // The leftmost pixel sits in the high bit: x = 10 reads byte 1 shifted right by 5.
    case pf1bit: return row[x / 8] >> (7 - x % 8) & 1;
    // Even x is the high nibble and odd x the low one.
    case pf4bit: return x % 2 ? row[x / 2] & 15 : row[x / 2] >> 4;
    default: return row[x];
    }
}

}  // namespace

TEST(GifReader, OnePixelDecodesToIndexFive) {
    Gif file;
    file.blocks = Image(0, 0, 1, 1, 0x00, PixelFive) + Bytes{0x3B};
    TGIFImage gif;
    Load(gif, file.Build());
    ASSERT_EQ(gif.FrameCount(), 1);
    EXPECT_EQ(gif.Width(), 1);
    const TBitmap& b = gif.Frame(0).GetBitmap();
    EXPECT_EQ(b.PixelFormat(), pf4bit);  // 8 colours decode to 4 bits
    EXPECT_EQ(Index(b, 0, 0), 5);
    EXPECT_EQ(b.Pixel(0, 0), (TRGB{5, 50, 100}));
    // Entry 8 lies past the file's eight colours; the test expects the rest of the 16-entry table
    // to be grey with a zero flag byte.
    EXPECT_EQ(b.Palette()[8], (TPaletteEntry{128, 128, 128, 0}));
    EXPECT_FALSE(gif.Frame(0).Corrupted());
}

TEST(GifReader, AcceptsWhatItShould) {
    const Bytes onePixel = Image(0, 0, 1, 1, 0x00, PixelFive);
    struct Case {
        const char* name;
        Gif file;
        int version, frames;
    } const cases[] = {
        {"lower-case signature, upper-case version", {.signature = "gif89A", .blocks = onePixel}, 2, 1},
        {"version 87a", {.signature = "GIF87a", .blocks = onePixel}, 1, 1},
        {"screen of exactly 2^26 pixels", {.width = 8192, .height = 8192, .blocks = onePixel}, 2, 1},
        {"header only", {}, 2, 0},
        // The comment says 10 bytes; the file ends after 2 that look like an unknown extension.
        {"comment cut short", {.blocks = onePixel + Bytes{0x21, 0xFE, 10, 0x21, 0x0A}}, 2, 1},
    };
    // Version is 2 for 89a and 1 for 87a, matched without regard to letter case; a file with no
    // image block loads with zero frames.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TGIFImage gif;
        Load(gif, c.file.Build());
        EXPECT_EQ(gif.Version(), c.version);
        EXPECT_EQ(gif.FrameCount(), c.frames);
    }
}

TEST(GifReader, RefusesWhatItShould) {
    struct Case {
        const char* name;
        Gif file;
        bool readError;  // EReadError rather than EInvalidGraphicOperation
        std::string message;
    } const cases[] = {
        {"version 88a", {.signature = "GIF88a"}, false, SGIFUnknownVersion},
        {"not a GIF", {.signature = "GIX89a"}, false, SGIFUnknownVersion},
        {"extension label 0a", {.blocks = {0x21, 0x0A, 0}}, false, "Неопределенное расширение GIF: 0a"},
        {"0x99 where a block is due", {.blocks = {0x99}}, true, SReadError},
        {"colour table cut short", {.colours = {1, 2, 3}}, true, SReadError},
        {"screen of 65535 x 65535", {.width = 65535, .height = 65535}, true, SReadError},
        {"frame of 8193 x 8192 on a small screen",
         {.blocks = Image(0, 0, 8193, 8192, 0x00, PixelFive)},
         true,
         SReadError},
        // Without global or local table the frame has no colours to decode with.
        {"no colour table at all",
         {.packed = 0x00, .colours = {}, .blocks = Image(0, 0, 1, 1, 0x00, PixelFive)},
         false,
         SGIFColorCount},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TGIFImage gif;
        try {
            Load(gif, c.file.Build());
            // This line runs only when Load did not throw, so a case that loads without error
            // fails here.
            ADD_FAILURE() << "expected \"" << c.message << "\"";
        } catch (const Exception& e) {
            EXPECT_EQ(e.Message(), c.message);
            // Taken together with the next check, this requires the error to be exactly one of the
            // two types.
            EXPECT_EQ(dynamic_cast<const EReadError*>(&e) != nullptr, c.readError);
            EXPECT_EQ(dynamic_cast<const EInvalidGraphicOperation*>(&e) != nullptr, !c.readError);
        }
        // A first frame that cannot be decoded is not kept.
        EXPECT_EQ(gif.FrameCount(), 0);
    }
}

TEST(GifReader, SizePrefixIsCheckedBeforeUse) {
    // The first four bytes are the little-endian size prefix that WriteData writes; with only
    // three bytes following, the reader must refuse before reading that many bytes.
    TMemoryStream stream(Bytes{0xFF, 0xFF, 0xFF, 0xFF, 'G', 'I', 'F'});
    TGIFImage gif;
    EXPECT_THROW(gif.ReadData(stream), EReadError);
}

TEST(GifReader, InterlacedRowsAreEachVisitedOnce) {
    for (int height : {1, 2, 3, 5, 9}) {
        SCOPED_TRACE(testing::Message() << "height " << height);
        // Stored in the four passes' order; each row holds its picture row number + 1.
        const std::pair<int, int> passes[] = {{0, 8}, {4, 8}, {2, 4}, {1, 2}};
        std::vector<Bytes> stored;
        for (auto [start, step] : passes)
            for (int y = start; y < height; y += step) stored.push_back({std::uint8_t(y + 1)});
        Gif file{.height = height, .packed = 0x83};  // 16 colours
        // Pads the table to 48 bytes of zeros so that it matches the 16 entries 0x83 announces;
        // row values go up to 9.
        file.colours.resize(16 * 3);
        // 0x40 sets the interlace flag in the image descriptor.
        file.blocks = Image(0, 0, 1, height, 0x40, Encoded(stored)) + Bytes{0x3B};
        TGIFImage gif;
        Load(gif, file.Build());
        const TBitmap& b = gif.Frame(0).GetBitmap();
        for (int y = 0; y < height; ++y) EXPECT_EQ(Index(b, 0, y), y + 1) << "row " << y;
        EXPECT_TRUE(gif.Frame(0).Interlaced());
    }
}

TEST(GifReader, CutOffSubBlockMarksTheFrameCorrupted) {
    // The second sub-block says 10 bytes; the file ends after 3 of them, which look like an
    // extension with an unknown label.
    const Bytes data = {0x08, 0x04, 0x00, 0x0B, 0x04, 0x04, 10, 0x21, 0x0A, 0};
    Gif file;
    file.blocks = Image(0, 0, 1, 1, 0x00, data);
    const Bytes bytes = file.Build();

    TGIFImage gif;
    TMemoryStream stream(bytes);
    // Reading straight from a byte count keeps the frame's raw data, so the test can check what
    // survives the cut.
    gif.ReadStream(bytes.size(), stream, false);
    ASSERT_EQ(gif.FrameCount(), 1);
    EXPECT_TRUE(gif.Frame(0).Corrupted());
    // The complete sub-block, closed with a terminator so that a save writes a sound file.
    EXPECT_EQ(gif.Frame(0).Item()->ImageData, PixelFive);

    TGIFImage decoded;
    Load(decoded, bytes);
    EXPECT_TRUE(decoded.Frame(0).Corrupted());
    EXPECT_EQ(Index(decoded.Frame(0).GetBitmap(), 0, 0), 5);
    TGIFImage again;
    Load(again, Save(decoded));
    // A save writes the terminated data, so reading it back no longer finds damage.
    EXPECT_FALSE(again.Frame(0).Corrupted());

    // GIFDamageTolerance is global; EXPECT_THROW rather than ASSERT keeps the reset below running,
    // so later tests still see tolerance on.
    GIFDamageTolerance = false;
    TGIFImage strict;
    EXPECT_THROW(Load(strict, bytes), EReadError);
    GIFDamageTolerance = true;
}

TEST(GifReader, ZeroSizeTakesTheScreenSize) {
    Gif file{.width = 3, .height = 2};
    // A descriptor of width and height 0 makes the frame take the 3x2 screen size.
    file.blocks = Image(0, 0, 0, 0, 0x00, PixelFive) + Bytes{0x3B};
    TGIFImage gif;
    Load(gif, file.Build());
    EXPECT_EQ(gif.Width(), 3);
    EXPECT_EQ(gif.Height(), 2);
}

TEST(GifReader, LoopingExtension) {
    struct Case {
        const char* name;
        Bytes extension;
        bool looping;
        int repeat;
    } const cases[] = {
        {"repeat 0xFFFF is held to 30000", Looping("NETSCAPE2.0", 0xFFFF), true, 30000},
        {"repeat 5", Looping("ANIMEXTS1.0", 5), true, 5},
        {"another application", Looping("XMP DataXMP", 5), false, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Gif file;
        file.blocks = c.extension + Image(0, 0, 1, 1, 0x00, PixelFive) + Bytes{0x3B};
        TGIFImage gif;
        Load(gif, file.Build());
        EXPECT_EQ(gif.Looping(), c.looping);
        EXPECT_EQ(gif.RepeatCount(), c.repeat);
        // The loop block is taken up by the image itself and is never kept with the frame.
        EXPECT_TRUE(gif.Frame(0).Extensions().empty());
    }
}

TEST(GifReader, PlainTextDropsTheControlBeforeIt) {
    // Packed 0x01 marks index 1, which is (1, 10, 20) in EightColours, as transparent; the delay
    // of 5 hundredths reads back as 50.
    const Bytes control = Control(0x01, 5, 1);  // index 1 transparent, 50 ms
    // Plain text extension: a header block of 12 zero bytes, then the sub-block "hi" and a
    // terminator. A control placed before it applies to it rather than to the image, so the image
    // gets no transparency and interval 0.
    const Bytes plainText = Bytes{0x21, 0x01, 12} + Bytes(12, 0) + Bytes{2, 'h', 'i', 0};
    struct Case {
        const char* name;
        Bytes extensions;
        TColor transparent;
        int interval;
    } const cases[] = {
        {"control alone", control, RGBToColor({1, 10, 20}), 50},
        {"control, then plain text", control + plainText, clNone, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Gif file;
        file.blocks = c.extensions + Image(0, 0, 1, 1, 0x00, PixelFive) + Bytes{0x3B};
        TGIFImage gif;
        Load(gif, file.Build());
        EXPECT_EQ(gif.Frame(0).TransparentColor(), c.transparent);
        EXPECT_EQ(gif.Frame(0).AnimateInterval(), c.interval);
    }
}

TEST(GifReader, ZeroBytesBetweenBlocksAreSkipped) {
    Gif file;
    const Bytes onePixel = Image(0, 0, 1, 1, 0x00, PixelFive);
    // The three zero bytes sit where a block introducer is expected; the reader skips them and
    // still finds the second image.
    file.blocks = onePixel + Bytes{0, 0, 0} + onePixel + Bytes{0x3B};
    TGIFImage gif;
    Load(gif, file.Build());
    EXPECT_EQ(gif.FrameCount(), 2);
}

TEST(GifReader, CommentsAfterTheLastImageBelongToTheImage) {
    Gif file;
    file.blocks = Image(0, 0, 1, 1, 0x00, PixelFive) + Comment("a") + Comment("b") + Bytes{0x3B};
    TGIFImage gif;
    Load(gif, file.Build());
    // Comments after the last image join the image's comment list, with a "\r\n\r\n" element
    // between them.
    EXPECT_EQ(gif.Comment(), (std::vector<std::string>{"a", "\r\n\r\n", "b"}));
}

// Everything a file holds that the image keeps is written back as it was.
TEST(GifReader, UnchangedFileIsWrittenBackByteForByte) {
    Gif file;
    file.width = 4;
    file.height = 2;
    file.packed = 0x91;  // four colours
    file.background = 1;
    file.aspect = 0x31;
    // Black twice: the transparent index 2 must not move to 0.
    file.colours = {0, 0, 0, 255, 255, 255, 0, 0, 0, 255, 0, 0};
    // Two 2x2 frames, each encoded at 8 bits per pixel.
    const Bytes first = Encoded({{0, 1}, {2, 3}});
    const Bytes second = Encoded({{1, 0}, {0, 1}});
    const Bytes local = {9, 9, 9, 7, 7, 7};
    file.blocks = Looping("NETSCAPE2.0", 7) + Control(0x05, 10000, 2) +
                  Image(0, 0, 2, 2, 0x00, first) +                          // transparent, disposal 1, 100 s
                  Comment("hi") + Image(2, 0, 2, 2, 0xC0, second, local) +  // local colours, interlaced
                  Comment("hello") + Bytes{0x3B};
    const Bytes bytes = file.Build();

    TGIFImage gif;
    Load(gif, bytes);
    ASSERT_EQ(gif.FrameCount(), 2);
    EXPECT_EQ(gif.BackgroundColor(), RGBToColor({255, 255, 255}));
    EXPECT_EQ(gif.Frame(0).TransparentColor(), RGBToColor({0, 0, 0}));
    // A delay of 10000 hundredths reads back as 100000.
    EXPECT_EQ(gif.Frame(0).AnimateInterval(), 100000);
    EXPECT_EQ(gif.Frame(0).Disposal(), 1);
    EXPECT_TRUE(gif.Frame(1).LocalColors());
    EXPECT_TRUE(gif.Frame(1).Interlaced());
    EXPECT_EQ(*gif.Frame(1).Comment(), std::vector<std::string>{"hi"});
    EXPECT_EQ(gif.Comment(), std::vector<std::string>{"hello"});

    // The save has to reproduce the loaded bytes exactly, including the aspect byte, the repeated
    // black and the placement of the comments.
    EXPECT_EQ(Save(gif), bytes);
    TMemoryStream prefixed;
    gif.WriteData(prefixed);
    // WriteData adds a 4-byte little-endian length; the expected bytes assume the file is under
    // 256 bytes, so only the low byte is nonzero.
    EXPECT_EQ(prefixed.Bytes(), (Bytes{static_cast<std::uint8_t>(bytes.size()), 0, 0, 0} + bytes));
    // WriteData leaves the position at the end, so the stream is rewound before ReadData reads it
    // back.
    prefixed.SetPosition(0);
    TGIFImage fromData;
    fromData.ReadData(prefixed);
    EXPECT_EQ(Save(fromData), bytes);
}
