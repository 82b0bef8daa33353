// SPDX-License-Identifier: MIT
// giflib as an independent reader and writer of whole GIF files: it decodes every GIF we write
// to exactly our own reading of it, and we read every GIF it writes to its own reading.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include "base/bitmap.h"
#include "base/streams.h"
#include "codecs/gif/gif_image.h"
#include "codecs/gif/gif_reduce.h"
#include "giflib_memory.h"

using namespace vistrel;
using Bytes = std::vector<std::uint8_t>;

namespace {

// ---- giflib in memory ----

void CloseDecoder(GifFileType* gif) { DGifCloseFile(gif, nullptr); }
using DecodedGif = std::unique_ptr<GifFileType, decltype(&CloseDecoder)>;

// The whole file as giflib reads it (rows de-interlaced); nullptr after a failure.
DecodedGif Slurp(const Bytes& bytes) {
    // giflib pulls bytes from this object through ReadMemory; DGifSlurp reads the whole file
    // before this function returns, so afterwards the handle serves only for its decoded fields
    // and for closing.
    MemoryFile file{bytes};
    int error = 0;
    // The deleter closes the decoder on every path. When DGifOpen fails it returns null and leaves
    // giflib's code in error for the message.
    DecodedGif gif(DGifOpen(&file, ReadMemory, &error), CloseDecoder);
    if (!gif) {
        // This non-fatal failure carries giflib's reason, and the caller's ASSERT_TRUE on the null
        // result then ends the test.
        ADD_FAILURE() << "DGifOpen: " << GifErrorString(error);
        return gif;
    }
    if (DGifSlurp(gif.get()) != GIF_OK) {
        ADD_FAILURE() << "DGifSlurp: " << GifErrorString(gif->Error);
        // Resetting closes the half-read decoder, so a failed slurp also comes back as nullptr.
        gif.reset();
    }
    return gif;
}

// A frame counts as looping when any of its extension blocks is an application extension whose
// 11-byte identifier is NETSCAPE2.0. The data block after it is not looked at.
bool HasLoopingExtension(const SavedImage& image) {
    for (int i = 0; i < image.ExtensionBlockCount; ++i) {
        const ExtensionBlock& block = image.ExtensionBlocks[i];
        if (block.Function == APPLICATION_EXT_FUNC_CODE && block.ByteCount == 11 &&
            std::memcmp(block.Bytes, "NETSCAPE2.0", 11) == 0)
            return true;
    }
    return false;
}

// ---- one frame as a reader sees it ----

struct IndexedFrame {
    int Width = 0;
    int Height = 0;
    Bytes Indices;             // one per pixel, rows from the top
    std::vector<TRGB> Colors;  // the colour table; ours pads it to its bitmap's depth
};

// Copies frame index as giflib holds it: Width times Height raster bytes, and the frame's local
// table or, without one, the global table. With neither table, Colors stays empty.
IndexedFrame GiflibFrame(const GifFileType& gif, int index) {
    const SavedImage& image = gif.SavedImages[index];
    IndexedFrame frame;
    frame.Width = image.ImageDesc.Width;
    frame.Height = image.ImageDesc.Height;
    frame.Indices.assign(image.RasterBits, image.RasterBits + frame.Width * frame.Height);
    const ColorMapObject* map = image.ImageDesc.ColorMap ? image.ImageDesc.ColorMap : gif.SColorMap;
    for (int i = 0; map && i < map->ColorCount; ++i)
        frame.Colors.push_back({map->Colors[i].Red, map->Colors[i].Green, map->Colors[i].Blue});
    return frame;
}

// Unpacks our frame's bitmap, whose rows of 1, 4 or 8 bits are packed high bits first, into one
// index per pixel, so that it can be set beside giflib's raster.
IndexedFrame OurFrame(TGIFFrame& source) {
    const TBitmap& bitmap = source.GetBitmap();
    IndexedFrame frame;
    frame.Width = bitmap.Width();
    frame.Height = bitmap.Height();
    const int depth = BitsPerPixel(bitmap.PixelFormat());
    EXPECT_LE(depth, 8) << "a decoded frame is palette-indexed";
    for (int y = 0; y < frame.Height; ++y)
        for (int x = 0; x < frame.Width; ++x) {
            // Worked example: at depth 4, x 3 gives bit 12, byte 1 and shift 8 - 4 - 4 = 0, which
            // is the low nibble. At depth 1, x 10 gives byte 1 and shift 5.
            const int bit = x * depth;
            const unsigned byte = bitmap.ScanLine(y)[bit / 8];
            frame.Indices.push_back(static_cast<std::uint8_t>(byte >> (8 - depth - bit % 8) & ((1u << depth) - 1)));
        }
    // The whole palette is taken, even when it is longer than giflib's table, because SameFrame
    // compares only giflib's entries.
    for (const TPaletteEntry& entry : bitmap.Palette())
        frame.Colors.push_back({entry.peRed, entry.peGreen, entry.peBlue});
    return frame;
}

std::string Describe(TRGB c) {
    return "(" + std::to_string(c.Red) + ", " + std::to_string(c.Green) + ", " + std::to_string(c.Blue) + ")";
}

// The same size and indices, and each entry of giflib's colour table at the same place in ours.
::testing::AssertionResult SameFrame(const IndexedFrame& ours, const IndexedFrame& giflib) {
    // Equal sizes give equal index counts, which the three-iterator mismatch below needs in order
    // to stay inside giflib's vector.
    if (ours.Width != giflib.Width || ours.Height != giflib.Height)
        return ::testing::AssertionFailure()
               << "size " << ours.Width << "x" << ours.Height << ", giflib's " << giflib.Width << "x" << giflib.Height;
    const auto differ = std::mismatch(ours.Indices.begin(), ours.Indices.end(), giflib.Indices.begin());
    if (differ.first != ours.Indices.end()) {
        const auto at = differ.first - ours.Indices.begin();
        // The flat position is turned back into a pixel: position 37 with width 16 is (5, 2).
        return ::testing::AssertionFailure() << "index at (" << at % ours.Width << ", " << at / ours.Width << ") is "
                                             << int{*differ.first} << ", giflib's " << int{*differ.second};
    }
    // Ours may be longer because it is padded to 1, 4 or 8 bits. A 4-entry giflib table against
    // our 16 passes, but fewer entries than giflib's fails.
    if (ours.Colors.size() < giflib.Colors.size())
        return ::testing::AssertionFailure() << ours.Colors.size() << " colours, giflib's " << giflib.Colors.size();
    for (std::size_t i = 0; i < giflib.Colors.size(); ++i)
        if (!(ours.Colors[i] == giflib.Colors[i]))
            return ::testing::AssertionFailure() << "colour " << i << " is " << Describe(ours.Colors[i])
                                                 << ", giflib's " << Describe(giflib.Colors[i]);
    return ::testing::AssertionSuccess();
}

// The frame's colours are the picture's, pixel for pixel.
::testing::AssertionResult ShowsPicture(const IndexedFrame& frame, const TBitmap& picture) {
    // Walks the picture's own size but indexes the frame by the frame's width, so frame and
    // picture are expected to share a size, as SameFrame checks first.
    for (int y = 0; y < picture.Height(); ++y)
        for (int x = 0; x < picture.Width(); ++x) {
            const std::uint8_t index = frame.Indices[y * frame.Width + x];
            // An index past the table shows as TRGB{}, so it is reported as a wrong colour instead
            // of being read outside Colors.
            const TRGB shown = index < frame.Colors.size() ? frame.Colors[index] : TRGB{};
            if (!(shown == picture.Pixel(x, y)))
                return ::testing::AssertionFailure() << "pixel (" << x << ", " << y << ") shows " << Describe(shown)
                                                     << ", the picture has " << Describe(picture.Pixel(x, y));
        }
    return ::testing::AssertionSuccess();
}

// ---- pictures ----

// 1x1 up to a few hundred pixels: widths around multiples of 4 and 8 (rows of 1, 4 and 8 bits
// pad differently), and primes.
const std::pair<int, int> Sizes[] = {{1, 1},  {2, 1},  {1, 2},   {3, 3},   {4, 2},     {5, 3},    {7, 2},  {8, 8},
                                     {9, 1},  {15, 4}, {16, 3},  {17, 5},  {31, 2},    {32, 3},   {33, 4}, {63, 2},
                                     {64, 1}, {65, 3}, {257, 2}, {300, 7}, {113, 157}, {163, 109}};

// Indices below colours with long runs and noise in turn, so that the encoder meets both.
std::vector<int> RandomIndices(int count, int colours, std::mt19937& random) {
    // Builds stretches of 1 to 40 indices, the last one cut to what is left. A coin decides
    // whether a stretch repeats one value or draws each index anew, and every index stays below
    // colours.
    std::vector<int> indices;
    while (static_cast<int>(indices.size()) < count) {
        const int length = std::min<int>(count - static_cast<int>(indices.size()), 1 + random() % 40);
        const bool run = random() % 2 == 0;
        const int value = static_cast<int>(random() % colours);
        for (int i = 0; i < length; ++i) indices.push_back(run ? value : static_cast<int>(random() % colours));
    }
    return indices;
}

// Draws random colours and skips repeats until count distinct ones are found; asking for more than
// 2^24 would never end.
std::vector<TRGB> DistinctColors(int count, std::mt19937& random) {
    std::vector<TRGB> colours;
    while (static_cast<int>(colours.size()) < count) {
        const TRGB c{static_cast<std::uint8_t>(random()), static_cast<std::uint8_t>(random()),
                     static_cast<std::uint8_t>(random())};
        if (std::find(colours.begin(), colours.end(), c) == colours.end()) colours.push_back(c);
    }
    return colours;
}

TBitmap TrueColorPicture(int width, int height, const std::vector<TRGB>& colours, std::mt19937& random) {
    TBitmap picture(width, height, pf24bit);
    const std::vector<int> indices = RandomIndices(width * height, static_cast<int>(colours.size()), random);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const TRGB c = colours[indices[y * width + x]];
            std::uint8_t* pixel = picture.ScanLine(y) + 3 * x;
            // The code stores each 24-bit pixel as its blue, green and red bytes, in that order.
            pixel[0] = c.Blue;
            pixel[1] = c.Green;
            pixel[2] = c.Red;
        }
    return picture;
}

// A bitmap of 1, 4 or 8 bits with a palette of distinct colours: written without reduction.
TBitmap IndexedPicture(int width, int height, TPixelFormat format, std::mt19937& random) {
    // The palette has 1 << depth distinct colours, so each index names its own colour and any
    // mix-up of indices shows in ShowsPicture.
    const int depth = BitsPerPixel(format);
    TBitmap picture(width, height, format);
    TPalette palette;
    for (const TRGB c : DistinctColors(1 << depth, random)) palette.push_back({c.Red, c.Green, c.Blue, 0});
    picture.SetPalette(palette);
    const std::vector<int> indices = RandomIndices(width * height, 1 << depth, random);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const int bit = x * depth;
            // Indices are ORed in high bits first, which gives the index only where the pixel's
            // bits start at zero. At depth 4, x 1 lands in the low nibble of byte 0.
            picture.ScanLine(y)[bit / 8] |= static_cast<std::uint8_t>(indices[y * width + x] << (8 - depth - bit % 8));
        }
    return picture;
}

TRGB Rgb(int red, int green, int blue) {
    return {static_cast<std::uint8_t>(red), static_cast<std::uint8_t>(green), static_cast<std::uint8_t>(blue)};
}

// Colours each method keeps exactly, so that a picture of at most 256 of them comes back as it
// was; the tripel ramps keep one channel per pixel, so no picture comes back from them.
std::vector<TRGB> KeptColors(TReductionMethod method) {
    std::vector<TRGB> kept;
    // Adds every combination of the given channel levels, reds outermost, so the first entry is
    // the lowest level of all three channels.
    const auto grid = [&](std::vector<int> reds, std::vector<int> greens, std::vector<int> blues) {
        for (int r : reds)
            for (int g : greens)
                for (int b : blues) kept.push_back(Rgb(r, g, b));
    };
    switch (method) {
    // Popularity has no fixed grid; ColorsFor draws any distinct colours for it.
    case rmPopularity: break;
    case rmMedianCut: {
        // One box per 4-bit cell shows the cell's top value; the darkest cell shows black.
        std::vector<int> levels;
        // The levels are 15, 31, ..., 255, the top value of each 4-bit cell.
        for (int i = 0; i < 16; ++i) levels.push_back(16 * i + 15);
        grid(levels, levels, levels);
        // Drops (15, 15, 15), the grid's first entry, which leaves 4095 colours.
        kept.erase(kept.begin());
        break;
    }
    case rmUniform784:
        // 7 by 8 by 4 gives 224 colours, so 256 distinct colours cannot all come through this
        // method.
        grid({0, 43, 85, 128, 170, 213, 255}, {0, 36, 73, 109, 146, 182, 219, 255}, {0, 85, 170, 255});
        break;
    case rmUniform666:
        // 6 cubed gives 216 colours.
        grid({0, 51, 102, 153, 204, 255}, {0, 51, 102, 153, 204, 255}, {0, 51, 102, 153, 204, 255});
        break;
    case rmGrayscale:
        // Every grey, 256 in all.
        for (int i = 0; i < 256; ++i) kept.push_back(Rgb(i, i, i));
        break;
    case rmTripel: break;
    }
    return kept;
}

// count colours that the method keeps; none when it cannot keep that many.
std::vector<TRGB> ColorsFor(TReductionMethod method, int count, std::mt19937& random) {
    // Above GIFMaxColors no method keeps every colour; the count of 3000 always lands here.
    if (count > GIFMaxColors) return {};
    if (method == rmPopularity) return DistinctColors(count, random);
    std::vector<TRGB> kept = KeptColors(method);
    // A grid smaller than count gives nothing, as rmUniform666 does for 256 and rmTripel does for
    // any count.
    if (static_cast<int>(kept.size()) < count) return {};
    // Shuffling before the cut lets the seed pick which grid colours a picture uses.
    std::shuffle(kept.begin(), kept.end(), random);
    kept.resize(count);
    return kept;
}

Bytes WriteGif(const TBitmap& picture, TReductionMethod method) {
    // DefaultReductionMethod is global. It stays set through both Assign and SaveToStream, so
    // whichever step reduces the colours uses the method under test.
    DefaultReductionMethod = method;
    TGIFImage image;
    image.Assign(&picture);
    TMemoryStream out;
    image.SaveToStream(out);
    // Afterwards the default goes back to rmPopularity, so the tests that never set it write with
    // popularity.
    DefaultReductionMethod = rmPopularity;
    return out.TakeBytes();
}

// Writes the picture, then reads it back both ways: giflib must see exactly what we see.
void ExpectGiflibReadsAsWe(const TBitmap& picture, TReductionMethod method, bool mustShowPicture) {
    // Our writer makes the bytes, and then giflib and our own reader each decode them on their
    // own.
    const Bytes gif = WriteGif(picture, method);
    const DecodedGif theirs = Slurp(gif);
    ASSERT_TRUE(theirs);
    // One picture gives one frame, and these ASSERTs stop the test before frame 0 is indexed.
    ASSERT_EQ(theirs->ImageCount, 1);
    // Frames written from a plain picture are expected to be stored without interlacing.
    EXPECT_FALSE(theirs->SavedImages[0].ImageDesc.Interlace);

    TGIFImage image;
    TMemoryStream stream(gif);
    image.LoadFromStream(stream);
    ASSERT_EQ(image.FrameCount(), 1);
    const IndexedFrame ours = OurFrame(image.Frame(0));
    // Our reader must find nothing wrong with data our writer made.
    EXPECT_FALSE(image.Frame(0).Corrupted());
    EXPECT_TRUE(SameFrame(ours, GiflibFrame(*theirs, 0)));
    // Only when the colours survive the method's reduction must the picture come back unchanged;
    // otherwise, agreement with giflib is all that is checked.
    if (mustShowPicture) {
        EXPECT_TRUE(ShowsPicture(ours, picture));
    }
}

const TReductionMethod Methods[] = {rmPopularity, rmMedianCut, rmUniform784, rmUniform666, rmTripel, rmGrayscale};

// Up to 256 colours can come through a reduction unchanged; more cannot.
const int ColorCounts[] = {1, 2, 16, 256, 3000};

// 6 methods, 5 colour counts and 22 sizes make 660 pictures, each written and then read both ways.
TEST(GifInterop, GiflibReadsTrueColorPicturesAsWe) {
    for (const TReductionMethod method : Methods)
        for (const int count : ColorCounts)
            for (const auto& [width, height] : Sizes) {
                SCOPED_TRACE(testing::Message()
                             << "method " << int{method} << ", " << count << " colours, " << width << "x" << height);
                // The seed leaves the method out, so every method starts from the same random
                // stream for a given size and count.
                std::mt19937 random(width * 1000 + height + count);
                std::vector<TRGB> colours = ColorsFor(method, count, random);
                const bool kept = !colours.empty();
                // When the method cannot keep count colours, the picture gets arbitrary distinct
                // colours and only agreement with giflib is expected, for example rmUniform666
                // with 256 colours.
                if (!kept) colours = DistinctColors(count, random);
                ExpectGiflibReadsAsWe(TrueColorPicture(width, height, colours, random), method, kept);
            }
}

// Palette bitmaps of 1, 4 and 8 bits at every size are written with rmPopularity. Their colours
// are all distinct, so each picture must come back as it was.
TEST(GifInterop, GiflibReadsPalettePicturesAsWe) {
    for (const TPixelFormat format : {pf1bit, pf4bit, pf8bit})
        for (const auto& [width, height] : Sizes) {
            SCOPED_TRACE(testing::Message() << BitsPerPixel(format) << " bits, " << width << "x" << height);
            std::mt19937 random(width * 1000 + height);
            ExpectGiflibReadsAsWe(IndexedPicture(width, height, format, random), rmPopularity, true);
        }
}

// The first frame's table becomes the global one; the others travel as local tables of their
// own sizes.
TEST(GifInterop, GiflibReadsEveryFrameOfOurAnimationAsWe) {
    std::mt19937 random(7);
    std::vector<TBitmap> pictures;
    // The frames differ in size, depth and colour count: 200 true colours first, then palettes of
    // 2, 16 and 256 colours, then 3 true colours.
    pictures.push_back(TrueColorPicture(40, 30, DistinctColors(200, random), random));
    pictures.push_back(IndexedPicture(17, 9, pf1bit, random));
    pictures.push_back(IndexedPicture(33, 31, pf4bit, random));
    pictures.push_back(IndexedPicture(8, 50, pf8bit, random));
    pictures.push_back(TrueColorPicture(5, 3, DistinctColors(3, random), random));
    TGIFImage image;
    for (const TBitmap& picture : pictures) image.AddFrame(picture);
    // Looping must show up as the NETSCAPE2.0 block on giflib's first frame.
    image.SetLooping(true);
    TMemoryStream out;
    image.SaveToStream(out);

    // Bytes() is used here rather than TakeBytes, since the same output is read twice, once by
    // giflib and once by us.
    const DecodedGif theirs = Slurp(out.Bytes());
    ASSERT_TRUE(theirs);
    ASSERT_EQ(theirs->ImageCount, static_cast<int>(pictures.size()));
    EXPECT_TRUE(HasLoopingExtension(theirs->SavedImages[0]));
    TGIFImage back;
    TMemoryStream in(out.Bytes());
    back.LoadFromStream(in);
    // Both readers must agree on the frame count before the frames are compared one by one.
    ASSERT_EQ(back.FrameCount(), theirs->ImageCount);
    for (int i = 0; i < back.FrameCount(); ++i) {
        const IndexedFrame ours = OurFrame(back.Frame(i));
        EXPECT_EQ(theirs->SavedImages[i].ImageDesc.ColorMap != nullptr, i > 0) << "frame " << i;
        EXPECT_TRUE(SameFrame(ours, GiflibFrame(*theirs, i))) << "frame " << i;
        // Each frame must show its own picture, which the pictures vector keeps in frame order.
        EXPECT_TRUE(ShowsPicture(ours, pictures[i])) << "frame " << i;
    }
}

// ---- files giflib writes ----

struct GiflibCase {
    // Shown by PrintTo and turned into the test name.
    const char* Name;
    int Width, Height;
    int GlobalBits;              // 0: no global colour table
    std::vector<int> LocalBits;  // one per frame; 0: the frame uses the global table
    // Stored on each frame's descriptor; EGifSpew then interlaces the rows itself.
    bool Interlaced = false;
    int TransparentIndex = -1;      // of the first frame
    const char* Comment = nullptr;  // before the first frame
    // Puts a NETSCAPE2.0 application block and its data block on the first frame.
    bool Looping = false;
};

// gtest prints a parameter through PrintTo, so a failure names the case instead of dumping its
// bytes.
void PrintTo(const GiflibCase& c, std::ostream* out) { *out << c.Name; }

// Builds a giflib colour map of 1 << bits distinct random colours, drawn from the caller's stream
// so that the whole file follows from the seed.
ColorMapObject* MakeColorMap(int bits, std::mt19937& random) {
    std::vector<GifColorType> colours;
    for (const TRGB c : DistinctColors(1 << bits, random)) colours.push_back({c.Red, c.Green, c.Blue});
    return GifMakeMapObject(1 << bits, colours.data());
}

// Adds data to the frame's giflib extension list. On failure the ASSERT returns from this helper
// only, and the test goes on.
void AddExtension(SavedImage& image, int function, const std::string& data) {
    Bytes bytes(data.begin(), data.end());
    ASSERT_EQ(GifAddExtensionBlock(&image.ExtensionBlockCount, &image.ExtensionBlocks, function,
                                   static_cast<unsigned>(bytes.size()), bytes.data()),
              GIF_OK);
}

// The file EGifSpew writes for the case.
Bytes Spew(const GiflibCase& c) {
    // The seed follows from the size alone, so every call for a case writes the same file and both
    // tests below read identical bytes.
    std::mt19937 random(c.Width * 1000 + c.Height);
    MemoryFile file;
    int error = 0;
    GifFileType* gif = EGifOpen(&file, WriteMemory, &error);
    EXPECT_NE(gif, nullptr) << GifErrorString(error);
    if (gif == nullptr) return {};
    gif->SWidth = c.Width;
    gif->SHeight = c.Height;
    // The colour resolution is set to 8 bits for every case.
    gif->SColorResolution = 8;
    gif->SColorMap = c.GlobalBits ? MakeColorMap(c.GlobalBits, random) : nullptr;
    for (const int localBits : c.LocalBits) {
        // Each entry of LocalBits appends one frame that covers the whole screen.
        SavedImage* image = GifMakeSavedImage(gif, nullptr);
        ColorMapObject* map = localBits ? MakeColorMap(localBits, random) : nullptr;
        image->ImageDesc = {0, 0, c.Width, c.Height, c.Interlaced, map};
        // Indices stay below the size of the frame's table: the local one when the frame has it,
        // otherwise the global one. No case sets both to zero.
        const int colours = 1 << (localBits ? localBits : c.GlobalBits);
        const std::vector<int> indices = RandomIndices(c.Width * c.Height, colours, random);
        // The raster comes from malloc because GifFreeSavedImages releases it below.
        image->RasterBits = static_cast<GifByteType*>(std::malloc(indices.size()));
        std::copy(indices.begin(), indices.end(), image->RasterBits);
    }
    // The loop blocks, the comment and the control block all go on the first frame, in this order.
    SavedImage& first = gif->SavedImages[0];
    if (c.Looping) {
        AddExtension(first, APPLICATION_EXT_FUNC_CODE, "NETSCAPE2.0");
        AddExtension(first, CONTINUE_EXT_FUNC_CODE, std::string("\x01\x00\x00", 3));
    }
    if (c.Comment) AddExtension(first, COMMENT_EXT_FUNC_CODE, c.Comment);
    if (c.TransparentIndex >= 0) {
        // Sets disposal to background, no user input, a delay of 10 and the case's transparent
        // index.
        const GraphicsControlBlock control{DISPOSE_BACKGROUND, false, 10, c.TransparentIndex};
        // Stores the control block as an extension of frame 0.
        EXPECT_EQ(EGifGCBToSavedExtension(&control, gif, 0), GIF_OK);
    }
    // EGifSpew interlaces the rows itself. Done, it closes and frees the file, but it writes
    // from a copy of the global table and leaves the frames: those go here, the frames with a
    // stand-in that holds only them.
    ColorMapObject* global = gif->SColorMap;
    GifFileType frames{};
    frames.ImageCount = gif->ImageCount;
    frames.SavedImages = gif->SavedImages;
    EXPECT_EQ(EGifSpew(gif), GIF_OK);
    GifFreeMapObject(global);
    GifFreeSavedImages(&frames);
    // The whole file that EGifSpew wrote through WriteMemory.
    return file.bytes;
}

std::vector<GiflibCase> GiflibCases() {
    std::vector<GiflibCase> cases;
    // One 37x23 frame under global tables of 2 to 256 colours.
    for (int bits = 1; bits <= 8; ++bits) cases.push_back({"global table", 37, 23, bits, {0}});
    // Width 7 with heights across the interlace passes, which start at rows 0, 4, 2 and 1.
    for (const int height : {1, 2, 3, 4, 5, 8, 9, 17, 23}) cases.push_back({"interlaced", 7, height, 8, {0}, true});
    // No global table: four frames with local tables of 4, 32, 256 and 2 colours.
    cases.push_back({"local tables", 37, 23, 0, {2, 5, 8, 1}});
    // A frame with no local table after one with a table would leak inside giflib's writer.
    cases.push_back({"local tables over a global one", 40, 9, 8, {0, 4, 1}, true});
    // A 16-colour global table, transparent index 3, a comment and looping, over three frames, the
    // last of which has an 8-colour table.
    cases.push_back({"transparent colour, comment, looping", 33, 17, 4, {0, 0, 3}, false, 3, "made by giflib", true});
    return cases;
}

class GiflibWritten : public ::testing::TestWithParam<GiflibCase> {};

TEST_P(GiflibWritten, WeReadEveryFrameAsGiflib) {
    // The file is written by giflib and read by both, which checks our reader against a writer
    // that is not ours.
    const GiflibCase& c = GetParam();
    const Bytes gif = Spew(c);
    const DecodedGif theirs = Slurp(gif);
    ASSERT_TRUE(theirs);
    // One frame is expected per LocalBits entry.
    ASSERT_EQ(theirs->ImageCount, static_cast<int>(c.LocalBits.size()));

    TGIFImage image;
    TMemoryStream stream(gif);
    image.LoadFromStream(stream);
    ASSERT_EQ(image.FrameCount(), theirs->ImageCount);
    for (int i = 0; i < image.FrameCount(); ++i) {
        EXPECT_TRUE(SameFrame(OurFrame(image.Frame(i)), GiflibFrame(*theirs, i))) << "frame " << i;
        EXPECT_FALSE(image.Frame(i).Corrupted()) << "frame " << i;
        // Our frame must report the interlace flag that the case set.
        EXPECT_EQ(image.Frame(i).Interlaced(), c.Interlaced) << "frame " << i;
    }

    const TGIFFrame& first = image.Frame(0);
    const IndexedFrame giflibFirst = GiflibFrame(*theirs, 0);
    // The expected colour is giflib's table entry at the transparent index; at() throws if the
    // index falls outside the table.
    const TColor transparent = c.TransparentIndex < 0 ? clNone : RGBToColor(giflibFirst.Colors.at(c.TransparentIndex));
    EXPECT_EQ(first.TransparentColor(), transparent);
    EXPECT_EQ(image.Looping(), c.Looping);
    if (c.Comment) {
        ASSERT_NE(first.Comment(), nullptr);
        // A one-line comment comes back as a list holding one string.
        EXPECT_EQ(*first.Comment(), std::vector<std::string>{c.Comment});
    }
}

// A file we read and save again keeps its frames' stored data, tables, places and settings.
TEST_P(GiflibWritten, GiflibReadsOurCopyAsTheOriginal) {
    // Reads and writes back with our code, then lets giflib compare the copy frame by frame with
    // the file giflib wrote itself.
    const GiflibCase& c = GetParam();
    const Bytes original = Spew(c);
    TGIFImage image;
    TMemoryStream in(original);
    image.LoadFromStream(in);
    TMemoryStream out;
    image.SaveToStream(out);

    const DecodedGif before = Slurp(original), after = Slurp(out.Bytes());
    ASSERT_TRUE(before && after);
    ASSERT_EQ(after->ImageCount, before->ImageCount);
    for (int i = 0; i < before->ImageCount; ++i) {
        // was and is are the descriptors of frame i in giflib's file and in our copy.
        const GifImageDesc &was = before->SavedImages[i].ImageDesc, &is = after->SavedImages[i].ImageDesc;
        EXPECT_TRUE(SameFrame(GiflibFrame(*after, i), GiflibFrame(*before, i))) << "frame " << i;
        // Placement on the screen and the interlace flag must survive the copy.
        EXPECT_EQ(std::tie(is.Left, is.Top, is.Interlace), std::tie(was.Left, was.Top, was.Interlace)) << "frame " << i;
        // Both structs start zeroed and the return values are not checked, so for a frame without
        // a control block the test compares whatever the two calls leave.
        GraphicsControlBlock wasControl{}, isControl{};
        DGifSavedExtensionToGCB(before.get(), i, &wasControl);
        DGifSavedExtensionToGCB(after.get(), i, &isControl);
        EXPECT_EQ(isControl.TransparentColor, wasControl.TransparentColor) << "frame " << i;
        EXPECT_EQ(isControl.DisposalMode, wasControl.DisposalMode) << "frame " << i;
    }
    // A loop block is expected in the copy only for a looping case with more than one frame, which
    // among these cases is only the last one.
    EXPECT_EQ(HasLoopingExtension(after->SavedImages[0]), c.Looping && c.LocalBits.size() > 1);
}

// Test names join the case name and its index, with every non-alphanumeric character turned into
// an underscore: "global table" at index 0 becomes global_table_0.
INSTANTIATE_TEST_SUITE_P(GifInterop, GiflibWritten, ::testing::ValuesIn(GiflibCases()), [](const auto& info) {
    std::string name = info.param.Name + std::string("_") + std::to_string(info.index);
    std::replace_if(
        name.begin(), name.end(), [](unsigned char ch) { return !std::isalnum(ch); }, '_');
    return name;
});

}  // namespace
