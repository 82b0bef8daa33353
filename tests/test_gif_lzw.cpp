// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <map>
#include <numeric>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "base/exceptions.h"
#include "codecs/gif/gif_lzw_decoder.h"
#include "codecs/gif/gif_lzw_encoder.h"
#include "giflib_memory.h"
#include "test_bytes.h"
#include "test_support.h"

using namespace vistrel;
using Bytes = std::vector<std::uint8_t>;
using Codes = std::vector<unsigned>;

namespace {

// The message expected whenever the encoder or the decoder refuses a depth other than 1, 4 or 8.
const std::string SDepth = "Ошибка кодировки данных в формат GIF";

// A palette-indexed picture, one index per pixel, rows from the top.
struct Picture {
    // bits is the index width, and pixels holds width times height indices, each below 1 << bits.
    int width = 0, height = 0, bits = 8;
    Bytes pixels;
};

// Seeded, so every run draws the same picture; each pixel is masked to the low bits.
Picture Random(int width, int height, int bits, unsigned seed) {
    std::mt19937 random(seed);
    Picture p{width, height, bits, Bytes(static_cast<std::size_t>(width) * height)};
    for (auto& v : p.pixels) v = static_cast<std::uint8_t>(random() & ((1u << bits) - 1));
    return p;
}

Picture Flat(int width, int height, int bits, std::uint8_t value) {
    return {width, height, bits, Bytes(static_cast<std::size_t>(width) * height, value)};
}

// One 8-bit row 0, 1, 2, ...: every pixel after the first starts a new string.
Picture Ramp(int width) {
    // iota wraps through uint8_t, so a pixel 256 would be 0 again; the tests use only Ramp(256).
    Picture p{width, 1, 8, Bytes(width)};
    std::iota(p.pixels.begin(), p.pixels.end(), 0);
    return p;
}

// One 8-bit row in which no two neighbours repeat a pair seen before (block j of 256 pixels
// steps by 2j + 1), so the encoder writes one code per pixel until its table is full.
Picture NewPairs(int width) {
    Picture p{width, 1, 8, Bytes(width)};
    // Worked example: k 256 starts block 1 with step 3, giving 0, 3, 6 and so on; products above
    // 255 wrap in the byte.
    for (int k = 0; k < width; ++k) p.pixels[k] = static_cast<std::uint8_t>((k % 256) * (2 * (k / 256) + 1));
    return p;
}

// Takes pixels from up to to as codes, for pictures whose pixels each go out as their own code.
Codes Slice(const Picture& p, int from, int to) { return Codes(p.pixels.begin() + from, p.pixels.begin() + to); }

// Rows round up to whole 32-bit words: width 13 at 4 bits is 52 bits, which takes 8 bytes.
std::ptrdiff_t StrideOf(int width, int bits) { return (static_cast<std::ptrdiff_t>(width) * bits + 31) / 32 * 4; }

// The picture packed like a DIB: rows of 4-byte multiples, high bits first; bottom-up memory
// (the last memory row is the top row) is read through a negative stride.
struct Packed {
    Bytes memory;
    TIndexedRows rows;
};

Packed Pack(const Picture& p, bool bottomUp) {
    const std::ptrdiff_t stride = StrideOf(p.width, p.bits);
    // The memory starts zeroed, which the ORs below need. The row pointer is filled in only after
    // the memory is in place inside packed.
    Packed packed{Bytes(stride * p.height), {p.width, p.height, p.bits, nullptr, bottomUp ? -stride : stride}};
    for (int y = 0; y < p.height; ++y) {
        // Picture row y goes to memory row height - 1 - y when the layout is bottom-up.
        std::uint8_t* row = packed.memory.data() + (bottomUp ? p.height - 1 - y : y) * stride;
        for (int x = 0; x < p.width; ++x) {
            const unsigned v = p.pixels[y * p.width + x];
            const int bit = x * p.bits;
            // Indices go in high bits first: at 1 bit, x 10 lands in byte 1 at shift 5.
            row[bit / 8] |= static_cast<std::uint8_t>(v << (8 - p.bits - bit % 8));
        }
    }
    // FirstRow points at the top picture row. When bottom-up, that is the last memory row, and the
    // negative stride steps from it to lower addresses.
    packed.rows.FirstRow = packed.memory.data() + (bottomUp ? (p.height - 1) * stride : 0);
    return packed;
}

// Returns the image data for the picture: the code size byte, the sub-blocks and the terminator,
// as OnePixelOfValueFive shows.
Bytes Encode(const Picture& p, bool bottomUp = false) {
    const Packed packed = Pack(p, bottomUp);
    TMemoryStream stream;
    WriteGIFData(stream, packed.rows);
    return stream.Bytes();
}

struct Decoded {
    Bytes pixels;
    bool damaged;
};

// Decodes into a DIB-like buffer (bottom-up when asked) and unpacks it to one index per pixel.
Decoded Decode(const Bytes& data, int width, int height, int depth, bool tolerant = true, bool interlaced = false,
               bool bottomUp = false, const TGIFProgress& progress = {}) {
    const std::ptrdiff_t stride = StrideOf(width, depth);
    Bytes memory(stride * height);
    std::uint8_t* top = memory.data() + (bottomUp ? (height - 1) * stride : 0);
    const TIndexedTarget target{width, height, depth, top, bottomUp ? -stride : stride, (1u << depth) - 1};
    // ReadGIFData's result is kept as damaged; in strict mode, failures throw instead, as
    // DamagedData checks.
    const bool damaged = ReadGIFData(data.data(), data.size(), target, interlaced, tolerant, progress);
    Bytes pixels;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const int bit = x * depth;
            // Rows are read back through target.Stride, so bottom-up memory unpacks in picture
            // order.
            const std::uint8_t byte = top[y * target.Stride + bit / 8];
            pixels.push_back(static_cast<std::uint8_t>(byte >> (8 - depth - bit % 8) & ((1u << depth) - 1)));
        }
    return {pixels, damaged};
}

// Image data built by hand: the minimum code size byte, then codes of the given widths packed
// least significant bit first, cut into sub-blocks of 255 bytes, then the terminator.
class Lzw {
public:
    explicit Lzw(std::uint8_t minCodeSize) : minCodeSize_(minCodeSize) {}

    // Appends codes least significant bit first and starts a new byte at each multiple of 8 bits.
    // Put(3, {4, 1}) puts 4 in bits 0 to 2 and 1 in bits 3 to 5, which makes the byte 0x0C. Only
    // the low width bits of each code are used.
    Lzw& Put(int width, const Codes& codes) {
        for (unsigned code : codes)
            for (int i = 0; i < width; ++i, ++bits_) {
                if (bits_ % 8 == 0) packed_.push_back(0);
                packed_.back() |= static_cast<std::uint8_t>((code >> i & 1) << bits_ % 8);
            }
        return *this;
    }

    // Cuts the packed bytes into sub-blocks, each with a length byte: 600 bytes become blocks of
    // 255, 255 and 90.
    Bytes Build(bool terminator = true) const {
        Bytes data = {minCodeSize_};
        for (std::size_t at = 0; at < packed_.size(); at += 255) {
            const std::size_t n = std::min<std::size_t>(255, packed_.size() - at);
            data.push_back(static_cast<std::uint8_t>(n));
            data.insert(data.end(), packed_.begin() + at, packed_.begin() + at + n);
        }
        // Leaving the terminator off builds data that simply stops, for the damaged-data cases.
        if (terminator) data.push_back(0);
        return data;
    }

private:
    std::uint8_t minCodeSize_;
    Bytes packed_;
    // Counts bits across calls, so codes of a new width carry on in the same byte.
    int bits_ = 0;
};

Bytes Joined(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// The encoder as plainly as it can be written, a map from (prefix, pixel) to code, to check the
// fast paths of the real one against.
Bytes PlainEncode(const Picture& p) {
    // 1-bit pictures use code size 2, the smallest that GIF allows.
    const int minCodeSize = p.bits == 1 ? 2 : p.bits;
    const unsigned clear = 1u << minCodeSize, end = clear + 1;
    Lzw out(static_cast<std::uint8_t>(minCodeSize));
    std::map<std::pair<unsigned, unsigned>, unsigned> table;
    // next is the last code given out, so the first ++next gives end + 1.
    unsigned next = end;
    int width = minCodeSize + 1;
    unsigned prefix = 0;
    // pending says that prefix holds a string not yet written.
    bool pending = false;
    out.Put(width, {clear});
    for (unsigned v : p.pixels) {
        if (!pending) {
            prefix = v;
            pending = true;
        } else if (const auto found = table.find({prefix, v}); found != table.end()) {
            prefix = found->second;
        } else {
            out.Put(width, {prefix});
            // The new entry gets the next free code, and the current pixel starts the next string.
            table[{prefix, v}] = ++next;
            prefix = v;
            // Once code 1 << width is given out, the codes grow by a bit: with code size 2, giving
            // out 8 moves from 3 to 4 bits.
            if (next == 1u << width) {
                ++width;
            } else if (next == 4094) {
                out.Put(width, {v, clear});
                table.clear();
                next = end;
                width = minCodeSize + 1;
                pending = false;
            }
        }
    }
    if (pending) {
        out.Put(width, {prefix});
        // The decoder adds an entry when it reads this last code. When that entry is 1 << width,
        // the decoder reads the end code one bit wider, as in the 56-pixel case.
        if (next + 1 == 1u << width) ++width;
    }
    return out.Put(width, {end}).Build();
}

// Runs of random lengths up to maxRun in a few colours, now and then a copy of an earlier stretch.
Picture Runs(int width, int height, int bits, int colours, int maxRun, unsigned seed) {
    std::mt19937 random(seed);
    Picture p{width, height, bits, {}};
    const std::size_t size = static_cast<std::size_t>(width) * height;
    while (p.pixels.size() < size) {
        // Each stretch is 1 to maxRun pixels long.
        const std::size_t length = 1 + random() % maxRun;
        // One stretch in four copies an earlier stretch when enough pixels exist. from stays below
        // size - length, so the copy ends inside the pixels already there.
        if (random() % 4 == 0 && p.pixels.size() > length) {
            const std::size_t from = random() % (p.pixels.size() - length);
            for (std::size_t k = 0; k < length; ++k) p.pixels.push_back(p.pixels[from + k]);
        } else {
            p.pixels.insert(p.pixels.end(), length, static_cast<std::uint8_t>(random() % colours));
        }
    }
    // The last stretch may overshoot, so the picture is cut to width times height.
    p.pixels.resize(size);
    return p;
}

// One 8-bit picture of runs of run pixels, each in the next colour.
Picture Stripes(int width, int height, int run) {
    Picture p{width, height, 8, Bytes(static_cast<std::size_t>(width) * height)};
    // The colour is k / run, which wraps past 255 in the byte.
    for (std::size_t k = 0; k < p.pixels.size(); ++k) p.pixels[k] = static_cast<std::uint8_t>(k / run);
    return p;
}

// One progress call: the tests below expect stage 0 at the start, 1 while working and 2 at the
// end.
struct Event {
    int stage, percent;
    std::string message;
    bool operator==(const Event&) const = default;
};

void PrintTo(const Event& e, std::ostream* os) {
    *os << "{" << e.stage << ", " << e.percent << ", \"" << e.message << "\"}";
}

TGIFProgress Recorder(std::vector<Event>& events) {
    // The callback keeps a reference to events, so events must outlive every call.
    return [&events](int stage, int percent, const std::string& message) {
        events.push_back({stage, percent, message});
    };
}

// A stream that refuses every write after the first limit bytes.
class ShortStream : public TMemoryStream {
public:
    explicit ShortStream(std::size_t limit) : limit_(limit) {}
    void Write(const void* buffer, std::size_t count) override {
        // A write that would take the size past limit throws before anything is stored, so the
        // stream never holds more than limit bytes.
        if (Size() + count > limit_) throw EWriteError();
        TMemoryStream::Write(buffer, count);
    }

private:
    std::size_t limit_;
};

// ---- giflib as the independent peer ----

// A minimal GIF around our image data: header, grey global colour table, one image.
Bytes WrapInGif(const Picture& p, const Bytes& imageData) {
    // Header, then screen size, a global table flag with size bits - 1, background 0 and aspect 0.
    Bytes gif = {'G', 'I', 'F', '8', '9', 'a'};
    AppendLE16(gif, p.width);
    AppendLE16(gif, p.height);
    gif.insert(gif.end(), {static_cast<std::uint8_t>(0x80 | (p.bits - 1)), 0, 0});
    // Grey entry i for each index, 1 << bits entries in all.
    for (int i = 0; i < 1 << p.bits; ++i) gif.insert(gif.end(), 3, static_cast<std::uint8_t>(i));
    // An image descriptor at (0, 0) that covers the screen, with no local table and no
    // interlacing.
    gif.push_back(0x2C);
    AppendLE16(gif, 0);
    AppendLE16(gif, 0);
    AppendLE16(gif, p.width);
    AppendLE16(gif, p.height);
    gif.push_back(0);
    gif.insert(gif.end(), imageData.begin(), imageData.end());
    // The trailer follows the image data.
    gif.push_back(0x3B);
    return gif;
}

// Returns giflib's raster for the only image. On a read error, or on any image count other than
// one, it records a failure and returns nothing.
Bytes GiflibIndices(const Bytes& gifBytes) {
    MemoryFile file{gifBytes};
    int error = 0;
    GifFileType* gif = DGifOpen(&file, ReadMemory, &error);
    if (gif == nullptr) {
        ADD_FAILURE() << "DGifOpen: " << GifErrorString(error);
        return {};
    }
    Bytes indices;
    if (DGifSlurp(gif) != GIF_OK || gif->ImageCount != 1) {
        ADD_FAILURE() << "DGifSlurp: " << GifErrorString(gif->Error);
    } else {
        const SavedImage& image = gif->SavedImages[0];
        indices.assign(image.RasterBits, image.RasterBits + image.ImageDesc.Width * image.ImageDesc.Height);
    }
    // The decoder is closed on both paths.
    DGifCloseFile(gif, &error);
    return indices;
}

// The image data giflib writes for the picture: what follows the image descriptor of its file.
Bytes GiflibImageData(const Picture& p) {
    MemoryFile file;
    int error = 0;
    GifFileType* gif = EGifOpen(&file, WriteMemory, &error);
    // The colours are all zero, since only the indices matter here.
    std::vector<GifColorType> colours(1 << p.bits);
    ColorMapObject* map = GifMakeMapObject(1 << p.bits, colours.data());
    bool ok = EGifPutScreenDesc(gif, p.width, p.height, p.bits, 0, map) == GIF_OK &&
              EGifPutImageDesc(gif, 0, 0, p.width, p.height, false, nullptr) == GIF_OK;
    Bytes row(p.width);
    for (int y = 0; ok && y < p.height; ++y) {
        std::memcpy(row.data(), p.pixels.data() + y * p.width, p.width);
        // Writes one row at a time and stops at the first failure.
        ok = EGifPutLine(gif, row.data(), p.width) == GIF_OK;
    }
    // Closing writes the terminator and the trailer that the cut below relies on.
    EGifCloseFile(gif, &error);
    GifFreeMapObject(map);
    EXPECT_TRUE(ok);
    // The image data starts after the 13-byte header and screen descriptor, the 3-byte table
    // entries and the 10-byte image descriptor, which is 791 bytes at 8 bits. The final trailer
    // byte is dropped.
    const std::size_t start = 13 + 3 * (std::size_t{1} << p.bits) + 10;
    return Bytes(file.bytes.begin() + start, file.bytes.end() - 1);
}

}  // namespace

// ---- Encoder ----

TEST(GifLzwEncoder, OnePixelOfValueFive) {
    // Codes 256, 5 and 257 at 9 bits take 27 bits, or four bytes in one sub-block. 256 sets bit 8,
    // 5 sets bits 9 and 11, and 257 sets bits 18 and 26, which gives 0x00, 0x0B, 0x04 and 0x04
    // between the code size and the terminator.
    EXPECT_EQ(Encode(Flat(1, 1, 8, 5)), (Bytes{0x08, 0x04, 0x00, 0x0B, 0x04, 0x04, 0x00}));
}

TEST(GifLzwEncoder, WritesTheCodesWorkedOutByHand) {
    // Used both as a picture and to slice its expected codes.
    const Picture ramp256 = Ramp(256);
    struct Case {
        const char* name;
        Picture picture;
        Lzw want;
    } cases[] = {
        {"1-bit: code size 2, 3-bit codes, high bit first", {2, 1, 1, {1, 0}}, Lzw(2).Put(3, {4, 1, 0, 5})},
        {"1-bit run: code 8 is given out at 3 bits, then 4-bit codes", Flat(10, 1, 1, 0),
         Lzw(2).Put(3, {4, 0, 6, 7}).Put(4, {8, 5})},
        {"4-bit: high nibble first", {2, 1, 4, {10, 3}}, Lzw(4).Put(5, {16, 10, 3, 17})},
        {"strings run on from one row into the next", Flat(2, 2, 4, 7), Lzw(4).Put(5, {16, 7, 18, 7, 17})},
        {"8-bit: 255 codes of 9 bits after the clear, the 256th of 10", ramp256,
         Lzw(8).Put(9, {256}).Put(9, Slice(ramp256, 0, 255)).Put(10, {255, 257})},
        // The last code, a lone 0, makes the decoder's table fill 4 bits: it reads the end code
        // with 5, which here needs a byte more than 4 would.
        {"1-bit run of 56: end code after the code that fills 4 bits is 5 bits wide", Flat(56, 1, 1, 0),
         Lzw(2).Put(3, {4, 0, 6, 7}).Put(4, {8, 9, 10, 11, 12, 13, 14, 0}).Put(5, {5})},
    };
    // Each case compares the whole image data byte for byte, so code widths, packing and
    // sub-blocks must all match.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Encode(c.picture), c.want.Build());
    }
}

TEST(GifLzwEncoder, ClearsAfterGivingOutCode4094) {
    // 3837 codes give out 258..4094; then the pixel's own code and a clear, and 9 bits again.
    const Picture p = NewPairs(3848);
    // 255 codes give out 258 to 512, then 512, 1024 and 2046 more codes go out at 10, 11 and 12
    // bits. The last 10 pixels go out at 9 bits before the end code.
    const Bytes want = Lzw(8)
                           .Put(9, {256})
                           .Put(9, Slice(p, 0, 255))
                           .Put(10, Slice(p, 255, 767))
                           .Put(11, Slice(p, 767, 1791))
                           .Put(12, Slice(p, 1791, 3837))
                           .Put(12, {p.pixels[3837], 256})
                           .Put(9, Slice(p, 3838, 3848))
                           .Put(9, {257})
                           .Build();
    EXPECT_EQ(Encode(p), want);
}

TEST(GifLzwEncoder, MatchesAPlainEncoder) {
    // Long runs and repeated stretches, several clears, runs that cross rows; stripes of every
    // colour in turn grow long run strings, so that the table fills up inside runs.
    const Picture pictures[] = {
        Stripes(384, 320, 37),         Stripes(384, 320, 119),
        Stripes(384, 320, 120),        Stripes(384, 320, 121),
        Stripes(384, 320, 500),        Runs(640, 480, 8, 4, 700, 1),
        Runs(333, 301, 8, 256, 40, 2), Runs(1920, 20, 8, 16, 3000, 3),
        Runs(211, 97, 4, 16, 90, 4),   Runs(517, 131, 1, 2, 200, 5),
        Runs(97, 1303, 8, 3, 12, 6),   Flat(1920, 1080, 8, 9),
        Random(150, 150, 8, 7),        NewPairs(3848),
    };
    for (const Picture& p : pictures) {
        SCOPED_TRACE(testing::Message() << p.width << "x" << p.height << " " << p.bits << "-bit");
        // The real encoder must give the same bytes as PlainEncode.
        EXPECT_EQ(Encode(p), PlainEncode(p));
    }
}

TEST(GifLzwEncoder, ReadsBottomUpRowsTopFirst) {
    const Picture p = Random(13, 7, 4, 1);
    // Bottom-up memory must encode the same picture to the same bytes.
    EXPECT_EQ(Encode(p, true), Encode(p, false));
}

TEST(GifLzwEncoder, RefusesDepthsOtherThanOneFourOrEight) {
    for (int bits : {0, 2, 16, 24}) {
        SCOPED_TRACE(bits);
        // Eight zero bytes serve as a one-pixel row with stride 8.
        const Bytes row(8);
        TMemoryStream stream;
        ExpectError<EInvalidGraphicOperation>([&] { WriteGIFData(stream, {1, 1, bits, row.data(), 8}); }, SDepth);
        // The refusal comes before anything is written.
        EXPECT_EQ(stream.Size(), 0u);
    }
}

TEST(GifLzwEncoder, ReportsStartEachRowAndEnd) {
    const Packed packed = Pack(Random(5, 3, 8, 2), false);
    std::vector<Event> events;
    TMemoryStream stream;
    WriteGIFData(stream, packed.rows, Recorder(events));
    // For a 5x3 picture: the start, one stage-1 event per row at 100 * row / 3 percent (33, 66 and
    // 100), then the end.
    EXPECT_EQ(events, (std::vector<Event>{{0, 0, ""}, {1, 33, ""}, {1, 66, ""}, {1, 100, ""}, {2, 100, ""}}));
}

TEST(GifLzwEncoder, ReportsAFailureAndLetsItPass) {
    // 40000 random 8-bit pixels need far more than the 1000 bytes ShortStream takes, so a write
    // fails part way through.
    const Packed packed = Pack(Random(200, 200, 8, 3), false);
    std::vector<Event> events;
    ShortStream stream(1000);
    EXPECT_THROW(WriteGIFData(stream, packed.rows, Recorder(events)), EWriteError);
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events.front(), (Event{0, 0, ""}));
    // The failure is reported as stage 2, percent 0, with the exception's message, and the
    // exception still leaves WriteGIFData.
    EXPECT_EQ(events.back(), (Event{2, 0, "Stream write error"}));
}

// ---- Round trips and the peer ----

TEST(GifLzw, RoundTripsRandomAndFlatPicturesOfManySizes) {
    // Around 4-byte rows, sub-blocks of 255 bytes, code widths (255, 767, 1791 codes) and the
    // clear after 3837 codes.
    const std::pair<int, int> sizes[] = {{1, 1},    {2, 2},    {3, 1},     {7, 3},     {8, 2},   {9, 5},
                                         {31, 4},   {33, 3},   {113, 157}, {163, 109}, {226, 1}, {227, 1},
                                         {255, 1},  {256, 1},  {257, 3},   {767, 1},   {768, 1}, {1791, 1},
                                         {1792, 1}, {3837, 1}, {3838, 1},  {3839, 2}};
    // seed counts only random pictures, and bottomUp follows its parity, so a flat picture shares
    // the layout of the random picture before it.
    int seed = 0;
    for (int bits : {1, 4, 8})
        for (const auto& [width, height] : sizes)
            for (bool flat : {false, true}) {
                // Flat pictures use the highest index at each depth.
                const Picture p = flat ? Flat(width, height, bits, static_cast<std::uint8_t>((1u << bits) - 1))
                                       : Random(width, height, bits, ++seed);
                const bool bottomUp = seed % 2 == 0;
                SCOPED_TRACE(testing::Message() << width << "x" << height << " " << bits << "-bit "
                                                << (flat ? "flat" : "random") << (bottomUp ? " bottom-up" : ""));
                // Decoding is strict, so any damage would throw instead of being flagged.
                const Decoded back = Decode(Encode(p, bottomUp), width, height, bits, false, false, bottomUp);
                EXPECT_FALSE(back.damaged);
                EXPECT_EQ(back.pixels, p.pixels);
            }
}

TEST(GifLzw, GiflibDecodesWhatWeEncode) {
    const Picture pictures[] = {
        Random(300, 200, 8, 7),  // clears many times
        NewPairs(3848),         Flat(640, 480, 8, 200), Random(97, 31, 1, 8),
        Random(101, 67, 4, 9),  Flat(56, 1, 1, 0),  // end code widened
        Flat(1, 1, 8, 5),
    };
    for (const Picture& p : pictures) {
        SCOPED_TRACE(testing::Message() << p.width << "x" << p.height << " " << p.bits << "-bit");
        // Wrapped in a minimal GIF so that giflib reads exactly our image data.
        EXPECT_EQ(GiflibIndices(WrapInGif(p, Encode(p))), p.pixels);
    }
}

TEST(GifLzwDecoder, DecodesWhatGiflibEncodes) {
    const Picture pictures[] = {Random(300, 200, 8, 10), Flat(640, 480, 8, 3), Random(97, 31, 1, 11),
                                Random(101, 67, 4, 12), Random(40, 30, 3, 13)};
    for (const Picture& p : pictures) {
        SCOPED_TRACE(testing::Message() << p.width << "x" << p.height << " " << p.bits << "-bit");
        // Our target depths are 1, 4 and 8, so giflib's 3-bit picture is decoded into 4-bit rows.
        const int depth = p.bits == 1 ? 1 : p.bits <= 4 ? 4 : 8;
        // giflib's image data is decoded in strict mode.
        const Decoded back = Decode(GiflibImageData(p), p.width, p.height, depth, false);
        EXPECT_FALSE(back.damaged);
        EXPECT_EQ(back.pixels, p.pixels);
    }
}

// ---- Decoder ----

TEST(GifLzwDecoder, OnePixelOfValueFive) {
    // The bytes from the encoder test decode back to the one pixel.
    const Decoded d = Decode({0x08, 0x04, 0x00, 0x0B, 0x04, 0x04, 0x00}, 1, 1, 8, false);
    EXPECT_EQ(d.pixels, Bytes{5});
    EXPECT_FALSE(d.damaged);
}

TEST(GifLzwDecoder, InterlacedRowsArriveInPassOrder) {
    struct Case {
        int height;
        std::vector<int> order;  // the picture row of each arriving row
    } cases[] = {
        {1, {0}},
        {2, {0, 1}},
        {3, {0, 2, 1}},
        {5, {0, 4, 2, 1, 3}},
        {9, {0, 8, 4, 2, 6, 1, 3, 5, 7}},
        {17, {0, 8, 16, 4, 12, 2, 6, 10, 14, 1, 3, 5, 7, 9, 11, 13, 15}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "height " << c.height);
        // Arriving row k is filled with k + 1, so each decoded row shows which arrival it came
        // from.
        Picture arriving{3, c.height, 8, {}};
        for (int k = 0; k < c.height; ++k) arriving.pixels.insert(arriving.pixels.end(), 3, k + 1);
        // Decoded as interlaced into bottom-up memory; the encoder, which does not interlace, only
        // supplies the rows in arrival order.
        const Decoded d = Decode(Encode(arriving), 3, c.height, 8, false, true, true);
        Bytes want(3 * c.height);
        // The expected picture puts arrival k at row order[k]; for height 3, the rows arrive as 0,
        // 2, 1.
        for (int k = 0; k < c.height; ++k) std::fill_n(want.begin() + 3 * c.order[k], 3, k + 1);
        EXPECT_EQ(d.pixels, want);
        EXPECT_FALSE(d.damaged);
    }
}

TEST(GifLzwDecoder, DamagedData) {
    // How strict decoding must end: with no exception, with the code size refused, with bad data
    // or with a read error.
    enum Failure { None, CodeSize, BadData, ReadError };
    // One sub-block of 4 bytes; its first 2 hold the clear code and four pixels.
    const Bytes fourOnes = Lzw(2).Put(3, {4, 1, 1, 1}).Put(4, {1, 1, 1, 1, 5}).Build();
    // Each case is one row of width pixels at depth bits, and pixels and damaged are what tolerant
    // decoding gives.
    struct Case {
        const char* name;
        Bytes data;
        int width, depth;
        Bytes pixels;  // with damage tolerance
        bool damaged;
        Failure strict;  // without
    } cases[] = {
        {"code size 1 is clamped to 2 and decoded on",
         Lzw(1).Put(3, {4, 1, 0, 1}).Put(4, {5}).Build(),
         3,
         8,
         {1, 0, 1},
         true,
         CodeSize},
        {"code size 12 is clamped to 9 and decoded on",
         Lzw(12).Put(10, {512, 7, 300, 513}).Build(),
         2,
         8,
         {7, 44},
         true,
         CodeSize},
        {"no clear code first: read as if there were one",
         Lzw(2).Put(3, {1, 0, 6}).Put(4, {5}).Build(),
         4,
         1,
         {1, 0, 1, 0},
         false,
         None},
        {"two clear codes in a row add no pixel", Lzw(2).Put(3, {4, 4, 1, 0, 5}).Build(), 2, 1, {1, 0}, false, None},
        {"clear then end leaves the picture blank", Lzw(2).Put(3, {4, 5}).Build(), 2, 8, {0, 0}, false, None},
        // Code 7 is beyond the free code 6: it repeats the old string and its first pixel.
        {"code beyond the free code", Lzw(2).Put(3, {4, 1, 7, 5}).Build(), 3, 1, {1, 1, 1}, false, None},
        // Code 6 is "1 1", code 7 is 7 plus "0": code 7 then names a string that never ends.
        {"table entries that loop stop decoding",
         Lzw(2).Put(3, {4, 1, 7, 0}).Put(4, {7, 5}).Build(),
         8,
         8,
         {1, 1, 1, 0, 0, 0, 0, 0},
         true,
         BadData},
        // Codes 4 to 7 are strings even though the pixels have 8 bits.
        {"code size below the pixel depth",
         Lzw(2).Put(3, {4, 3, 2, 6}).Put(4, {5}).Build(),
         4,
         8,
         {3, 2, 3, 2},
         false,
         None},
        // Four codes and two codes of padding; the picture wants eight pixels.
        {"data ends before the picture is full",
         Lzw(2).Put(3, {4, 1, 1}).Build(),
         8,
         1,
         {1, 1, 0, 0, 0, 0, 0, 0},
         true,
         ReadError},
        {"bytes after the terminator are not read",
         Joined(Lzw(2).Put(3, {4, 1, 1}).Build(), {2, 0xFF, 0xFF}),
         8,
         1,
         {1, 1, 0, 0, 0, 0, 0, 0},
         true,
         ReadError},
        {"last pixel arrives just before the data ends, no end code",
         Lzw(2).Put(3, {4, 1, 1}).Build(false),
         2,
         1,
         {1, 1},
         false,
         None},
        {"sub-block says 4 bytes, 2 are there",
         Bytes(fourOnes.begin(), fourOnes.begin() + 4),
         8,
         1,
         {1, 1, 1, 1, 0, 0, 0, 0},
         true,
         ReadError},
        {"sub-block says 4 bytes, 2 are there, enough for the picture",
         Bytes(fourOnes.begin(), fourOnes.begin() + 4),
         4,
         1,
         {1, 1, 1, 1},
         false,
         ReadError},
        // A second sub-block of 9 bytes with 1 present, never needed.
        {"damage after the last pixel is not read",
         Joined(Lzw(2).Put(3, {4, 1, 1}).Build(false), {9, 0xFF}),
         2,
         1,
         {1, 1},
         false,
         None},
        {"no data at all", {}, 2, 8, {0, 0}, true, ReadError},
        {"only the code size", {8}, 2, 8, {0, 0}, true, ReadError},
        {"only the code size and the terminator", {8, 0}, 2, 8, {0, 0}, true, ReadError},
    };
    // Each case is decoded twice, first in tolerant mode and then in strict mode.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Decoded d = Decode(c.data, c.width, 1, c.depth);
        EXPECT_EQ(d.pixels, c.pixels);
        EXPECT_EQ(d.damaged, c.damaged);
        const auto strict = [&] { Decode(c.data, c.width, 1, c.depth, false); };
        switch (c.strict) {
        case None: EXPECT_NO_THROW(strict()); break;
        case CodeSize:
            ExpectError<EInvalidGraphicOperation>(strict, "Размер кода GIF не принадлежит диапазону от 2 до 9");
            break;
        case BadData: ExpectError<EInvalidGraphicOperation>(strict, "Неверные данные в формате GIF"); break;
        case ReadError: ExpectError<EReadError>(strict, "Stream read error"); break;
        }
    }
}

TEST(GifLzwDecoder, GarbageStaysInsideItsBuffers) {
    // Run under the sanitizers: any data, any target, never a read or write outside.
    std::mt19937 random(42);
    for (int round = 0; round < 3000; ++round) {
        // The data is 0 to 63 bytes of noise.
        Bytes data(random() % 64);
        for (auto& b : data) b = static_cast<std::uint8_t>(random());
        // In half the rounds the first byte is a code size of 2 to 9, so that decoding gets past
        // it into the codes.
        if (!data.empty() && round % 2 == 0) data[0] = static_cast<std::uint8_t>(2 + random() % 8);
        const int depth = std::array{1, 4, 8}[random() % 3];
        // Widths and heights include 0.
        const int width = static_cast<int>(random() % 17), height = static_cast<int>(random() % 9);
        const bool interlaced = random() % 2 == 0;
        // Tolerant decoding must never throw, whatever the data.
        EXPECT_NO_THROW(Decode(data, width, height, depth, true, interlaced));
        try {
            // Strict decoding may throw any of the library's Exceptions; what counts here is only
            // staying inside the buffers.
            Decode(data, width, height, depth, false, interlaced);
        } catch (const Exception&) {}
    }
}

TEST(GifLzwDecoder, RefusesDepthsOtherThanOneFourOrEight) {
    Bytes row(8);
    const Bytes data = Encode(Flat(1, 1, 8, 5));
    for (int depth : {0, 2, 16, 24}) {
        SCOPED_TRACE(depth);
        ExpectError<EInvalidGraphicOperation>(
            [&] {
                // Only the depth is wrong here; the data is the one-pixel encoding.
                ReadGIFData(data.data(), data.size(), {1, 1, depth, row.data(), 8, 255}, false, true);
            },
            SDepth);
    }
}

TEST(GifLzwDecoder, ReportsStartProgressAndEnd) {
    // A picture 200 pixels wide and 100 high has enough rows for several progress events.
    const Picture p = Random(200, 100, 8, 5);
    std::vector<Event> events;
    Decode(Encode(p), p.width, p.height, 8, true, false, false, Recorder(events));
    ASSERT_GE(events.size(), 3u);
    EXPECT_EQ(events.front(), (Event{0, 0, ""}));
    EXPECT_EQ(events.back(), (Event{2, 100, ""}));
    // Between the start and the end, every event is stage 1, with the percent strictly rising and
    // never above 100.
    for (std::size_t i = 1; i + 1 < events.size(); ++i) {
        EXPECT_EQ(events[i].stage, 1);
        EXPECT_GT(events[i].percent, events[i - 1].percent);
        EXPECT_LE(events[i].percent, 100);
    }
}

TEST(GifLzwDecoder, ReportsAFailureAndLetsItPass) {
    std::vector<Event> events;
    // The row wants eight pixels but the data holds two, so strict decoding throws EReadError.
    EXPECT_THROW(Decode(Lzw(2).Put(3, {4, 1, 1}).Build(), 8, 1, 1, false, false, false, Recorder(events)), EReadError);
    // The last event is stage 2 at percent 0, with the read error's message.
    EXPECT_EQ(events.back(), (Event{2, 0, "Stream read error"}));
}
