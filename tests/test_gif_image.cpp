// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>
#include <string>
#include <vector>

#include "base/exceptions.h"
#include "base/picture_registry.h"
#include "codecs/codec_formats.h"
#include "codecs/gif/gif_image.h"
#include "test_support.h"

using namespace vistrel;
using Bytes = std::vector<std::uint8_t>;

namespace {

// Teal's three channels all differ, so a palette written with its channels in the wrong order
// would not match the expected bytes in the byte-for-byte test.
const TRGB Red{255, 0, 0}, Green{0, 255, 0}, Blue{0, 0, 255}, Teal{10, 20, 30};

// Builds a one-row 24-bit bitmap, storing each pixel as blue, green, red in the scan line.
TBitmap Row(const std::vector<TRGB>& colours) {
    TBitmap b(static_cast<int>(colours.size()), 1, pf24bit);
    for (std::size_t x = 0; x < colours.size(); ++x) {
        std::uint8_t* p = b.ScanLine(0) + 3 * x;
        p[0] = colours[x].Blue;
        p[1] = colours[x].Green;
        p[2] = colours[x].Red;
    }
    return b;
}

Bytes Save(const TGIFImage& gif) {
    TMemoryStream stream;
    gif.SaveToStream(stream);
    return stream.Bytes();
}

// Decodes through TGIFImage directly, not through the registry, then converts to a bitmap so tests
// compare what AssignTo hands out.
TBitmap Load(const Bytes& file) {
    TMemoryStream stream(file);
    TGIFImage gif;
    gif.LoadFromStream(stream);
    TBitmap b;
    gif.AssignTo(b);
    return b;
}

// Row by row, left to right, so comparing two lists checks the pixel count and every pixel in
// order.
std::vector<TRGB> Pixels(const TBitmap& b) {
    std::vector<TRGB> all;
    for (int y = 0; y < b.Height(); ++y)
        for (int x = 0; x < b.Width(); ++x) all.push_back(b.Pixel(x, y));
    return all;
}

// True only when needle appears as one unbroken run of bytes in haystack.
bool Contains(const Bytes& haystack, const Bytes& needle) {
    return std::search(haystack.begin(), haystack.end(), needle.begin(), needle.end()) != haystack.end();
}

std::string ReadText(const std::string& name) {
    std::ifstream in(name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

}  // namespace

// ---- the save path ----

TEST(GifImage, SavingWithoutPictureFails) {
    TGIFImage none;
    // With no frames at all and with one frame whose bitmap is empty, the save fails with the same
    // message.
    ExpectError<EInvalidGraphicOperation>([&] { Save(none); }, SGIFNoData);
    TGIFImage noBitmap;
    noBitmap.Assign(TBitmap());  // one frame, nothing to encode
    ASSERT_EQ(noBitmap.FrameCount(), 1);
    ExpectError<EInvalidGraphicOperation>([&] { Save(noBitmap); }, SGIFNoData);
}

TEST(GifImage, OnePixelBitmapIsTheWholeFileByteForByte) {
    TGIFImage gif;
    gif.Assign(SolidBitmap(1, 1, Teal));
    EXPECT_EQ(gif.FrameCount(), 1);
    EXPECT_EQ(gif.ScreenWidth(), 1);
    EXPECT_EQ(gif.ScreenHeight(), 1);
    EXPECT_EQ(gif.Version(), 1);
    EXPECT_EQ(gif.Width(), 1);

    // The screen is 1 x 1 as two 16-bit fields; 0xF7 sets the global-table flag, 8-bit colour
    // resolution and a table-size field of 7, which means 2^(7+1) = 256 entries; background index
    // and aspect are 0.
    Bytes want = {'G', 'I', 'F', '8', '7', 'a', 1, 0, 1, 0, 0xF7, 0, 0};
    // The popularity palette: the one colour, then grey.
    want.insert(want.end(), {Teal.Red, Teal.Green, Teal.Blue});
    for (int i = 1; i < 256; ++i) want.insert(want.end(), {128, 128, 128});
    // Image descriptor: 0x2C, left 0, top 0, width 1, height 1, then a packed byte of 0, so there
    // is no local table and no interlace.
    want.insert(want.end(), {0x2C, 0, 0, 0, 0, 1, 0, 1, 0, 0x00});
    // Minimum code size 8; codes 256 (clear), 0 and 257 (end) in 9 bits, low bits first.
    want.insert(want.end(), {0x08, 0x04, 0x00, 0x01, 0x04, 0x04, 0x00});
    // Each code takes 9 bits: 256 sets bit 8, 0 takes bits 9 to 17, and 257 sets bits 18 and 26.
    // That fills the four bytes 00 01 04 04, which follow the length byte 4 and end with a 0
    // terminator. The trailer comes last.
    want.push_back(0x3B);
    // 13 header bytes, 768 palette bytes, 10 descriptor bytes, 7 data bytes and 1 trailer byte
    // make 799.
    ASSERT_EQ(want.size(), 799u);

    EXPECT_EQ(Save(gif), want);
    EXPECT_TRUE(gif.Frame(0).Extensions().empty());
    // Encoded once: a second save writes the same bytes.
    EXPECT_EQ(Save(gif), want);

    TempDir dir;
    // Saving to a file must give the same bytes as saving to a stream.
    gif.SaveToFile(dir.File("one.gif"));
    EXPECT_EQ(ReadText(dir.File("one.gif")), std::string(want.begin(), want.end()));
}

TEST(GifImage, FailedSaveLeavesEarlierFileAlone) {
    TempDir dir;
    const std::string name = dir.File("picture.gif");
    std::ofstream(name, std::ios::binary) << "earlier";
    TGIFImage gif;
    gif.Assign(TBitmap());
    ExpectError<EInvalidGraphicOperation>([&] { gif.SaveToFile(name); }, SGIFNoData);
    EXPECT_EQ(ReadText(name), "earlier");
    // A count of one entry shows that the failed save left no other file behind in the folder.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()), {}), 1);
}

TEST(GifImage, FailedEncodingKeepsNoPartialData) {
    const TBitmap picture = SolidBitmap(5, 4, Teal);
    TGIFImage gif;
    gif.Assign(picture);
    bool stop = true;
    // Throwing from the progress callback at stage 1 stops encoding partway through.
    gif.OnProgress = [&](int stage, int, const std::string&) {
        if (stop && stage == 1) throw EWriteError("stopped");
    };
    ExpectError<EWriteError>([&] { Save(gif); }, "stopped");
    // The stopped encode must leave the frame with no image data. The later save of this same
    // image must then match a fresh one, so the stop leaves nothing that changes the next encode.
    EXPECT_TRUE(gif.Frame(0).Item()->ImageData.empty());

    stop = false;
    TGIFImage fresh;
    fresh.Assign(picture);
    EXPECT_EQ(Save(gif), Save(fresh));
}

TEST(GifImage, HandedOverBitmapSavesAsACopiedOne) {
    const TBitmap picture = Row({Red, Green, Green, Blue, Teal});
    TGIFImage copied;
    copied.Assign(picture);
    TBitmap handed = picture;
    TGIFImage taken;
    // Moving the bitmap in must give the same file and pixels as copying it.
    taken.Assign(std::move(handed));
    ASSERT_EQ(taken.FrameCount(), 1);
    EXPECT_EQ(taken.ScreenWidth(), 5);
    EXPECT_EQ(taken.ScreenHeight(), 1);
    EXPECT_EQ(Save(taken), Save(copied));
    EXPECT_EQ(Pixels(Load(Save(taken))), Pixels(picture));

    // An empty one leaves a frame with nothing to encode, as a copied one does.
    TGIFImage empty;
    empty.Assign(TBitmap());
    EXPECT_EQ(empty.FrameCount(), 1);
    EXPECT_TRUE(empty.Empty());
}

struct ControlCase {
    const char* name;
    int interval;
    TColor transparent;
    std::uint8_t disposal;
    Bytes control;  // the graphic control extension written
};

TEST(GifImage, GraphicControlFollowsFrameSettings) {
    // 150 ms becomes 15 hundredths. 700000 ms would be 70000 hundredths, past 65535, so it is held
    // at 0xFFFF. A transparent colour found in the table sets bit 0, and its index stays 0 because
    // Teal is entry 0. Disposal 2 shifted left by 2 gives 0x08.
    const ControlCase cases[] = {
        {"150 ms is 15 hundredths", 150, clNone, 0, {0x21, 0xF9, 4, 0x00, 15, 0, 0, 0}},
        {"delay past 16 bits held at the longest", 700000, clNone, 0, {0x21, 0xF9, 4, 0x00, 0xFF, 0xFF, 0, 0}},
        {"transparent colour in the table", 0, RGBToColor(Teal), 0, {0x21, 0xF9, 4, 0x01, 0, 0, 0, 0}},
        {"transparent colour not in the table", 0, RGBToColor({1, 2, 3}), 0, {0x21, 0xF9, 4, 0x00, 0, 0, 0, 0}},
        {"disposal in bits 2 to 4", 0, clNone, 2, {0x21, 0xF9, 4, 0x08, 0, 0, 0, 0}},
    };
    for (const ControlCase& c : cases) {
        SCOPED_TRACE(c.name);
        TGIFImage gif;
        gif.Assign(SolidBitmap(1, 1, Teal));
        gif.Frame(0).SetAnimateInterval(c.interval);
        gif.Frame(0).SetTransparentColor(c.transparent);
        gif.Frame(0).SetDisposal(c.disposal);
        const Bytes file = Save(gif);
        // Every case expects a GIF89a header and version 2, as the graphic control extension
        // belongs to that version.
        EXPECT_EQ(std::string(file.begin(), file.begin() + 6), "GIF89a");
        EXPECT_EQ(gif.Version(), 2);
        EXPECT_TRUE(Contains(file, c.control));
    }
}

TEST(GifImage, CommentsAreCutToSubBlocks) {
    TGIFImage gif;
    gif.Assign(SolidBitmap(1, 1, Teal));
    gif.Frame(0).Comment(true);  // a frame comment without lines is dropped
    // Byte 4 is the '7' of "GIF87a", so the empty frame comment made the file no newer.
    EXPECT_EQ(Save(gif)[4], '7');
    EXPECT_TRUE(gif.Frame(0).Extensions().empty());

    gif.Comment() = {std::string(300, 'x'), "", "ok"};
    const Bytes file = Save(gif);
    EXPECT_EQ(std::string(file.begin(), file.begin() + 6), "GIF89a");
    // From the expected tail: the image comment is written just before the trailer, one sub-block
    // per line. The 300-character line is cut to 255 bytes, and the empty line adds no sub-block.
    Bytes tail = {0x21, 0xFE, 0xFF};
    tail.insert(tail.end(), 255, 'x');
    tail.insert(tail.end(), {2, 'o', 'k', 0x00, 0x3B});
    ASSERT_GE(file.size(), tail.size());
    EXPECT_TRUE(std::equal(tail.begin(), tail.end(), file.end() - tail.size()));
}

TEST(GifImage, SizeFollowsTheFrames) {
    TGIFImage gif;
    gif.Assign(SolidBitmap(3, 2, Teal));
    // The size comes from the frames, so setting it directly fails and leaves it as it was.
    ExpectError<EInvalidGraphicOperation>([&] { gif.SetWidth(5); }, SGIFResizeError);
    ExpectError<EInvalidGraphicOperation>([&] { gif.SetHeight(5); }, SGIFResizeError);
    EXPECT_EQ(gif.Width(), 3);
    EXPECT_EQ(gif.Height(), 2);
}

// A GIF holds sizes and positions in 16 bits; cut down they would describe another picture.
TEST(GifImage, RefusesWhatSixteenBitsCannotHold) {
    struct Case {
        const char* name;
        int width, left, top;
    } const cases[] = {
        {"frame wider than 65535", 65536, 0, 0},
        {"frame reaching past 65535", 1, 65535, 0},
        {"frame left of the screen", 1, -1, 0},
        {"frame above the screen", 1, 0, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TGIFImage gif;
        gif.Assign(TBitmap(c.width, 1, pf8bit));
        gif.Frame(0).SetLeft(c.left);
        gif.Frame(0).SetTop(c.top);
        ExpectError<EInvalidGraphicOperation>([&] { Save(gif); }, SGIFEncodeError);
    }
}

// ---- what comes back ----

// Every pixel format, at sizes around multiples of 4 and 8 where row padding goes wrong.
TEST(GifImage, RoundTripKeepsEveryPixel) {
    const TPixelFormat formats[] = {pf1bit, pf4bit, pf8bit, pf15bit, pf16bit, pf24bit, pf32bit, pfDevice};
    // Each pixel is derived from v, and v takes at most 200 values, so every picture has no more
    // than 200 colours and fits a 256-entry table without loss.
    const std::pair<int, int> sizes[] = {{1, 1}, {3, 2}, {4, 3}, {5, 1}, {7, 7}, {8, 2}, {9, 3}, {33, 5}, {113, 157}};
    for (TPixelFormat format : formats)
        for (auto [width, height] : sizes) {
            // The unary plus prints the pixel format as a number.
            SCOPED_TRACE(testing::Message() << "format " << +format << ", " << width << "x" << height);
            TBitmap picture(width, height, pf24bit);
            for (int y = 0; y < height; ++y)
                for (int x = 0; x < width; ++x) {
                    const int v = (x * 7 + y * 13) % 200;
                    std::uint8_t* p = picture.ScanLine(y) + 3 * x;
                    p[0] = static_cast<std::uint8_t>(v);
                    p[1] = static_cast<std::uint8_t>(255 - v);
                    p[2] = static_cast<std::uint8_t>(v * 3);
                }
            // The expected pixels are read after this conversion, so a format that loses colour is
            // compared with its own converted pixels.
            picture.SetPixelFormat(format);
            TGIFImage gif;
            gif.Assign(picture);
            const TBitmap back = Load(Save(gif));
            EXPECT_EQ(back.Width(), width);
            EXPECT_EQ(back.Height(), height);
            EXPECT_EQ(Pixels(back), Pixels(picture));
        }
}

TEST(GifImage, FramesAnimateAndLoop) {
    TGIFImage gif;
    gif.Assign(SolidBitmap(2, 2, Red));
    // The second frame is 3 x 1 at left 1, so the screen becomes max(2, 1+3) = 4 wide and max(2,
    // 1) = 2 high.
    EXPECT_EQ(gif.AddFrame(SolidBitmap(3, 1, Blue)), 1);
    gif.Frame(1).SetLeft(1);
    gif.SetLooping(true);
    gif.SetRepeatCount(5);
    EXPECT_EQ(gif.Version(), 2);
    EXPECT_EQ(gif.FrameIndex(), 1);

    const Bytes file = Save(gif);
    // NETSCAPE2.0 application extension: a 3-byte sub-block holding 1 and the repeat count 5 as a
    // 16-bit little-endian value, then a 0 terminator.
    Bytes looping = {0x21, 0xFF, 11, 'N', 'E', 'T', 'S', 'C', 'A', 'P', 'E', '2', '.', '0', 3, 1, 5, 0, 0};
    EXPECT_TRUE(Contains(file, looping));
    EXPECT_FALSE(gif.Frame(0).LocalColors());
    EXPECT_TRUE(gif.Frame(1).LocalColors());

    TMemoryStream stream(file);
    TGIFImage back;
    back.LoadFromStream(stream);
    ASSERT_EQ(back.FrameCount(), 2);
    EXPECT_EQ(back.ScreenWidth(), 4);
    EXPECT_EQ(back.ScreenHeight(), 2);
    EXPECT_TRUE(back.Looping());
    EXPECT_EQ(back.RepeatCount(), 5);
    EXPECT_EQ(back.Frame(1).Left(), 1);
    EXPECT_EQ(Pixels(back.Frame(1).GetBitmap()), std::vector<TRGB>(3, Blue));
    EXPECT_EQ(Pixels(back.Frame(0).GetBitmap()), std::vector<TRGB>(4, Red));
}

TEST(GifImage, AssignedImagesShareTheirData) {
    TGIFImage a;
    a.Assign(SolidBitmap(2, 1, Teal));
    const Bytes saved = Save(a);
    TGIFImage b;
    b.Assign(a);
    EXPECT_TRUE(b.Equals(a));
    // Assigning one image to another shares the frame's item instead of copying it.
    EXPECT_EQ(b.Frame(0).Item(), a.Frame(0).Item());
    EXPECT_EQ(Save(b), saved);

    // From one of its own frames: the frame must outlive the image starting afresh.
    a.Assign(a.Frame(0));
    ASSERT_EQ(a.FrameCount(), 1);
    EXPECT_FALSE(a.Equals(b));
    EXPECT_EQ(Pixels(Load(Save(a))), std::vector<TRGB>(2, Teal));
}

TEST(GifImage, DrawStretchesAndLeavesOutTheTransparentColour) {
    struct Case {
        const char* name;
        bool transparent;
        int left, width;
        std::vector<TRGB> top;  // the canvas's first row after drawing
    } const cases[] = {
        {"stretched, transparent left out", true, 0, 4, {Green, Green, Blue, Blue}},
        {"stretched, opaque", false, 0, 4, {Red, Red, Blue, Blue}},
        {"partly left of the canvas", false, -2, 4, {Blue, Blue, Green, Green}},
        {"squeezed", false, 1, 1, {Green, Red, Green, Green}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TGIFImage gif;
        gif.Assign(Row({Red, Blue}));
        gif.Frame(0).SetTransparentColor(RGBToColor(Red));
        gif.SetTransparent(c.transparent);
        EXPECT_EQ(gif.Transparent(), c.transparent);
        TBitmap canvas = SolidBitmap(4, 2, Green);
        gif.Draw(canvas, c.left, 0, c.width, 1);
        std::vector<TRGB> want = c.top;
        want.insert(want.end(), 4, Green);
        EXPECT_EQ(Pixels(canvas), want);
    }
}

TEST(GifImage, RegisteredForGifFiles) {
    TCodecFormats formats;
    const TFileFormat* format = FindFileFormat("GIF");
    ASSERT_NE(format, nullptr);
    EXPECT_EQ(format->Description, "CompuServe GIF Image");

    TempDir dir;
    TGIFImage gif;
    gif.Assign(Row({Red, Teal, Blue}));
    gif.SaveToFile(dir.File("row.gif"));
    // Loads through the registry, as the program does, by the .gif file name.
    const std::unique_ptr<TGraphic> loaded = LoadPicture(dir.File("row.gif"));
    EXPECT_EQ(loaded->Width(), 3);
    TBitmap b;
    loaded->AssignTo(b);
    EXPECT_EQ(Pixels(b), (std::vector<TRGB>{Red, Teal, Blue}));
}
