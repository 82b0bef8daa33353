// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "base/bitmap.h"
#include "base/bmp.h"
#include "base/exceptions.h"
#include "test_bytes.h"
#include "test_support.h"

using namespace vistrel;
using Bytes = std::vector<std::uint8_t>;

namespace {

// Far below the 256 MB the pictures in the refusal cases claim.
constexpr rlim_t AllocationHeadroom = 32 << 20;
// Values written into the header's compression field by the cases below; the OS/2 Huffman case
// reuses 3 with a 64-byte header instead of naming it here.
enum : std::uint32_t { BiRgb = 0, BiRle8 = 1, BiRle4 = 2, BiBitFields = 3, BiJpeg = 4, BiAlphaBitFields = 6 };

// A BMP file to build. The defaults make a valid 2x2 24-bit file; each case changes what it
// needs to make its point.
struct TBmpFields {
    std::string signature = "BM";
    std::uint32_t headerSize = 40;
    std::int32_t width = 2;
    std::int32_t height = 2;
    std::uint16_t planes = 1;
    std::uint16_t bits = 24;
    std::uint32_t compression = BiRgb;
    std::uint32_t coloursUsed = 0;
    std::vector<std::uint32_t> masks;          // after a 40-byte header, else inside it
    Bytes colours;                             // the colour table as stored
    std::uint32_t gap = 0;                     // unused bytes between colour table and pixels
    std::optional<std::uint32_t> pixelOffset;  // by default where the pixels are
    Bytes pixels = Bytes(16, 0);
};

// Lays out the info header, then any masks, the colour table and the gap, and only then puts the
// 14-byte file header in front, because the file size and default pixel offset both depend on how
// long that tail came out.
Bytes Build(const TBmpFields& s) {
    Bytes h;
    AppendLE32(h, s.headerSize);
    // A 12-byte core header stores width and height as 16-bit fields, so larger values are cut to
    // their low 16 bits here.
    if (s.headerSize == 12) {
        AppendLE16(h, s.width);
        AppendLE16(h, s.height);
    } else {
        AppendLE32(h, s.width);
        AppendLE32(h, s.height);
    }
    AppendLE16(h, s.planes);
    AppendLE16(h, s.bits);
    // Headers longer than 16 bytes get the six 32-bit fields that follow bits in the standard
    // 40-byte layout: compression, image size, two resolutions, colours used and colours
    // important.
    if (s.headerSize > 16) {
        // The image size field records the bytes actually supplied, so cases with short or extra
        // pixel data still get a consistent size field.
        for (std::uint32_t v : {s.compression, std::uint32_t(s.pixels.size()), 3780u, 3780u, s.coloursUsed, 0u})
            AppendLE32(h, v);
        // With a header longer than 40 bytes the masks sit inside it, right after the 40th byte; 3
        // masks at 52 bytes fill it exactly, and 4 masks at 124 bytes take bytes 40 to 55.
        if (s.headerSize > 40)
            for (std::uint32_t m : s.masks) AppendLE32(h, m);
    }
    // Pads a longer header with zeros or cuts it to the declared size; for 64 bytes the
    // compression value stays in place and everything past the written fields is zero.
    h.resize(s.headerSize, 0);
    // Only a header of exactly 40 bytes gets its masks appended after it; for 12- or 16-byte
    // headers the masks are dropped.
    if (s.headerSize == 40)
        for (std::uint32_t m : s.masks) AppendLE32(h, m);
    h.insert(h.end(), s.colours.begin(), s.colours.end());
    h.resize(h.size() + s.gap, 0);

    Bytes file(s.signature.begin(), s.signature.end());
    // By default the pixels start right after the gap; for the default 24-bit file that is 14 + 40
    // = 54.
    const std::uint32_t offset = s.pixelOffset.value_or(static_cast<std::uint32_t>(14 + h.size()));
    // File size field: for the defaults 14 + 40 + 16 = 70, the same 70 and 54 that open the "24
    // bits" expected bytes below.
    AppendLE32(file, static_cast<std::uint32_t>(14 + h.size() + s.pixels.size()));
    AppendLE32(file, 0);
    AppendLE32(file, offset);
    file.insert(file.end(), h.begin(), h.end());
    file.insert(file.end(), s.pixels.begin(), s.pixels.end());
    return file;
}

// Reads a whole file from memory with the reader under test; any refusal propagates to the caller.
TBitmap Read(const Bytes& bytes) {
    TMemoryStream stream(bytes);
    return ReadBmp(stream);
}

// Writes to an empty memory stream and moves its bytes out, so the result is exactly what WriteBmp
// produced.
Bytes Write(const TBitmap& bitmap) {
    TMemoryStream stream;
    WriteBmp(bitmap, stream);
    return stream.TakeBytes();
}

// A colour table of n entries whose colours are told apart by their index: blue, green, red, 0.
Bytes Colours(int n) {
    Bytes b;
    // The uint8_t casts wrap past 255, so entry 56 has red 0 and entry 256 repeats entry 0; a long
    // table is still readable but not every index is unique.
    for (int i = 0; i < n; ++i) b.insert(b.end(), {std::uint8_t(i), std::uint8_t(i + 100), std::uint8_t(i + 200), 0});
    return b;
}

// Reads one palette index straight from the scan line, so packing is checked rather than the
// palette lookup.
std::uint8_t IndexAt(const TBitmap& b, int x, int y) {
    const std::uint8_t* row = b.ScanLine(y);
    switch (b.PixelFormat()) {
    // The most significant bit is the leftmost pixel: x = 3 reads bit 4 of byte 0.
    case pf1bit: return row[x / 8] >> (7 - x % 8) & 1;
    // Even x takes the high nibble and odd x the low one, so x = 3 reads the low nibble of byte 1.
    case pf4bit: return x % 2 ? row[x / 2] & 15 : row[x / 2] >> 4;
    default: return row[x];
    }
}

// Palette indices as hex digits, one string per row, top row first.
std::vector<std::string> Indices(const TBitmap& b) {
    std::vector<std::string> rows;
    for (int y = 0; y < b.Height(); ++y) {
        std::string row;
        // Masking to 15 keeps one hex digit, which is only faithful for indices below 16; the RLE
        // cases use 16 colours for that reason.
        for (int x = 0; x < b.Width(); ++x) row += "0123456789ABCDEF"[IndexAt(b, x, y) & 15];
        rows.push_back(row);
    }
    return rows;
}

// Lets the address space grow by no more than headroom bytes from here on.
void LimitAddressSpace(rlim_t headroom) {
    // The first field of statm is the process's total virtual size in pages; if the file cannot be
    // read, pages stays 0 and the limit becomes the headroom alone.
    std::ifstream statm("/proc/self/statm");
    rlim_t pages = 0;
    statm >> pages;
    const rlim_t limit = pages * static_cast<rlim_t>(::sysconf(_SC_PAGESIZE)) + headroom;
    // Soft and hard limits are both set, and an unprivileged process cannot raise a lowered hard
    // limit again, so this is only called in a forked child.
    const rlimit r{limit, limit};
    ::setrlimit(RLIMIT_AS, &r);
}

// 0 when reading bytes throws E with message; a failed allocation shows as 3.
template <class E>
int RefusalCode(const Bytes& bytes, const std::string& message) {
    // Exit codes: 0 for the expected refusal, 1 if the file was read, 2 for the right type with
    // the wrong message, 3 for anything else, including std::bad_alloc from the address-space
    // limit.
    try {
        TMemoryStream stream(bytes);
        ReadBmp(stream);
        return 1;
    } catch (const E& e) {
        return e.Message() == message ? 0 : 2;
    } catch (...) {
        return 3;
    }
}

// Checks the refusal here, then again in a child process that cannot allocate what the header
// claims: a reader must refuse before it allocates.
template <class E>
void ExpectRefused(const Bytes& bytes, const std::string& message, const std::string& why) {
    // The in-process check gives a readable failure message; exceptions not derived from
    // std::exception are not caught and fail the test as uncaught.
    try {
        TMemoryStream stream(bytes);
        ReadBmp(stream);
        ADD_FAILURE() << why << ": was read";
    } catch (const E& e) {
        EXPECT_EQ(e.Message(), message) << why;
    } catch (const std::exception& e) {
        ADD_FAILURE() << why << ": wrong exception: " << e.what();
    }
    // EXPECT_EXIT runs the comma expression in a forked child; std::_Exit skips destructors and
    // atexit handlers, so the exit code is the only result, and the empty pattern accepts any
    // stderr output.
    EXPECT_EXIT((LimitAddressSpace(AllocationHeadroom), std::_Exit(RefusalCode<E>(bytes, message))),
                testing::ExitedWithCode(0), "")
        << why << ": exit code 3 means it allocated";
}

// Pseudo-random bytes that differ from run to run of the loop, not of the program.
class TNoise {
public:
    // A linear congruential step whose unsigned arithmetic wraps modulo 2^32; each TNoise starts
    // from state 1, so a run repeats the same sequence.
    std::uint8_t Next() {
        state_ = state_ * 1103515245 + 12345;
        // Returns bits 16 to 23, which vary more than the low bits of this generator.
        return static_cast<std::uint8_t>(state_ >> 16);
    }

private:
    std::uint32_t state_ = 1;
};

}  // namespace

TEST(BmpRoundTrip, EveryFormatAndSizeKeepsPixelsAndPalette) {
    struct Size {
        int width, height;
    };
    // 1x1 is the smallest picture and 113x157 has odd sizes in both directions.
    std::vector<Size> sizes = {{1, 1}, {113, 157}};
    // At 24 bits, widths 32 to 35 give rows of 96, 99, 102 and 105 bytes, remainders 0, 3, 2 and 1
    // modulo 4, so each padding length is written and read back.
    for (int width = 32; width <= 39; ++width) sizes.push_back({width, 3});  // every row padding
    // One generator for the whole loop, so each format and size gets different pixels and colours.
    TNoise noise;
    for (TPixelFormat format : {pf1bit, pf4bit, pf8bit, pf15bit, pf16bit, pf24bit, pf32bit, pfDevice}) {
        for (Size size : sizes) {
            SCOPED_TRACE(testing::Message() << "format " << int(format) << ", " << size.width << "x" << size.height);
            TBitmap original(size.width, size.height, format);
            const int bits = BitsPerPixel(format);
            if (bits <= 8) {
                // A full palette of 2^bits entries: 2, 16 or 256 colours.
                TPalette palette(std::size_t{1} << bits);
                for (TPaletteEntry& e : palette) e = {noise.Next(), noise.Next(), noise.Next(), 0};
                original.SetPalette(palette);
            }
            // Counts only the bytes that hold pixels, rounded up; a 1x1 1-bit picture has 1 byte
            // whose 7 unused bits are still random and must survive.
            const std::size_t rowBytes = (std::size_t(size.width) * bits + 7) / 8;
            for (int y = 0; y < size.height; ++y)
                for (std::size_t i = 0; i < rowBytes; ++i)
                    original.ScanLine(y)[i] = bits == 32 && i % 4 == 3 ? 0 : noise.Next();

            const TBitmap copy = Read(Write(original));
            // The display's own format is expected back as plain 32-bit.
            EXPECT_EQ(copy.PixelFormat(), format == pfDevice ? pf32bit : format);
            EXPECT_EQ(copy.Width(), size.width);
            EXPECT_EQ(copy.Height(), size.height);
            EXPECT_EQ(copy.Palette(), original.Palette());
            // Rows are compared only when the sizes match, since the size mismatch has already
            // been reported.
            if (copy.Width() == size.width && copy.Height() == size.height) {
                EXPECT_TRUE(SameRows(copy, original, rowBytes));
            }
        }
    }
}

TEST(BmpWrite, FilesAreByteExact) {
    // Scan lines are top row first and pixels are stored as blue, green, red, so {255, 0, 0} is
    // blue.
    TBitmap rgb(2, 2, pf24bit);  // top row blue, white; bottom row red, green
    const Bytes top = {255, 0, 0, 255, 255, 255}, bottom = {0, 0, 255, 0, 255, 0};
    std::copy(top.begin(), top.end(), rgb.ScanLine(0));
    std::copy(bottom.begin(), bottom.end(), rgb.ScanLine(1));

    TBitmap rgb565(1, 1, pf16bit);
    // 0x1F in the low byte sets only the bits of the blue mask 0x1F, and the expected bytes place
    // the pixels at 66 = 14 + 40 + 12 mask bytes.
    rgb565.ScanLine(0)[0] = 0x1F;

    TBitmap mono(3, 1, pf1bit);
    mono.SetPalette({{1, 2, 3, 0}, {4, 5, 6, 0}});
    // 0xA0 is bits 1010...; for a width of 3 the pixels are indices 1, 0, 1, and the unused low
    // bits are zero.
    mono.ScanLine(0)[0] = 0xA0;

    TBitmap device(1, 1, pfDevice);  // a screen grab may leave anything in the filler byte
    const Bytes grabbed = {1, 2, 3, 0xAA};
    std::copy(grabbed.begin(), grabbed.end(), device.ScanLine(0));

    // The bytes stand in the groups of the file's fields, which the formatter would not keep.
    // clang-format off
    struct Case {
        const char* name;
        // References to the local bitmaps declared above, which outlive the cases array.
        const TBitmap& bitmap;
        Bytes expected;
    } cases[] =
        {
            {"24 bits", rgb, {'B',  'M',  70,  0,   0,    0,    0, 0, 0, 0, 54, 0, 0, 0,  // file header
                              40,   0,    0,   0,   2,    0,    0, 0, 2, 0, 0,  0, 1, 0, 24, 0,
                              0,    0,    0,   0,   16,   0,    0, 0,  // size, planes, bits, BI_RGB
                              0xC4, 0x0E, 0,   0,   0xC4, 0x0E, 0, 0, 0, 0, 0,  0, 0, 0, 0,  0,  // 96 dpi, no colours
                              0,    0,    255, 0,   255,  0,    0, 0,  // bottom row first, padded
                              255,  0,    0,   255, 255,  255,  0, 0}},
            {"16 bits 5-6-5", rgb565, {'B',  'M',  70,   0, 0,    0,    0,    0, 0, 0,    66, 0, 0, 0,  // pixels after
                                                                                                        // the masks
                                       40,   0,    0,    0, 1,    0,    0,    0, 1, 0,    0,  0, 1, 0, 16,
                                       0,    3,    0,    0, 0,    4,    0,    0, 0,  // BI_BITFIELDS
                                       0xC4, 0x0E, 0,    0, 0xC4, 0x0E, 0,    0, 0, 0,    0,  0, 0, 0, 0,
                                       0,    0,    0xF8, 0, 0,    0xE0, 0x07, 0, 0, 0x1F, 0,  0, 0,  // red, green, blue
                                                                                                     // masks
                                       0x1F, 0,    0,    0}},
            {"1 bit", mono, {'B',  'M',  66, 0, 0,    0,    0, 0, 0, 0, 62, 0, 0, 0, 40, 0, 0, 0, 3,
                             0,    0,    0,  1, 0,    0,    0, 1, 0, 1, 0,  0, 0, 0, 0,  4, 0, 0, 0,
                             0xC4, 0x0E, 0,  0, 0xC4, 0x0E, 0, 0, 2, 0, 0,  0, 0, 0, 0,  0,  // two colours used
                             3,    2,    1,  0, 6,    5,    4, 0,                            // blue, green, red, 0
                             0xA0, 0,    0,  0}},
            {"display's own format",
             device,
             {'B', 'M', 58,   0,    0, 0, 0, 0, 0,  0, 54, 0, 0, 0, 40, 0, 0, 0, 1,    0,
              0,   0,   1,    0,    0, 0, 1, 0, 32, 0, 0,  0, 0, 0, 4,  0, 0, 0, 0xC4, 0x0E,
              0,   0,   0xC4, 0x0E, 0, 0, 0, 0, 0,  0, 0,  0, 0, 0, 1,  2, 3, 0}},  // filler written as 0
        };
    // clang-format on
    for (const Case& c : cases) EXPECT_EQ(Write(c.bitmap), c.expected) << c.name;
}

TEST(BmpWrite, RefusesWhatNoReaderCouldTakeBack) {
    TBitmap noColours(2, 2, pf8bit);
    // An 8-bit bitmap whose palette is emptied.
    noColours.SetPalette({});
    struct Case {
        const char* name;
        // Held by value because the temporaries in the initializers would not outlive a reference.
        TBitmap bitmap;
        const char* message;
    } cases[] = {
        {"0x0", TBitmap(), "Cannot save an empty bitmap"},
        {"3x0", TBitmap(3, 0, pf24bit), "Cannot save an empty bitmap"},
        {"0x3", TBitmap(0, 3, pf8bit), "Cannot save an empty bitmap"},
        {"8 bits without palette", noColours, "Cannot save a palette bitmap without colours"},
    };
    // A throw of any other type escapes the loop and fails the test as an uncaught exception.
    for (const Case& c : cases) {
        TMemoryStream stream;
        try {
            WriteBmp(c.bitmap, stream);
            ADD_FAILURE() << c.name << ": was written";
        } catch (const EInvalidGraphicOperation& e) {
            EXPECT_EQ(e.Message(), c.message) << c.name;
        }
        // The stream must stay empty, so the writer has to refuse before it writes its first byte.
        EXPECT_EQ(stream.Size(), 0u) << c.name;
    }
}

TEST(BmpStream, WritesAndReadsAtTheStreamPosition) {
    TBitmap bitmap(3, 2, pf8bit);
    bitmap.ScanLine(1)[2] = 7;
    // Three bytes already in the stream; position 3 is its end, so the picture is appended after
    // them.
    TMemoryStream stream(Bytes{9, 9, 9});
    stream.SetPosition(3);
    WriteBmp(bitmap, stream);
    stream.WriteByte(0x55);  // something after the picture
    // 'B' at offset 3 shows the writer started at the current position rather than at 0.
    EXPECT_EQ(stream.Memory()[3], 'B');

    stream.SetPosition(3);
    const TBitmap copy = ReadBmp(stream);
    // Row 1 is the bottom row, stored first in the file, so this checks that row order survives an
    // offset start.
    EXPECT_EQ(IndexAt(copy, 2, 1), 7);
    // The byte after the picture must be next, so the reader consumes exactly the picture's bytes.
    EXPECT_EQ(stream.ReadByte(), 0x55) << "the stream is left just after the picture";
}

// What the GIF encoder learns from a BMP image in memory: the reader's parsing, without its
// limits on what it can decode.
TEST(BmpHeaders, ParsedFromMemoryAsTheReaderParsesThem) {
    // A core header with 256 colours of 3 bytes each: palette at 14 + 12 = 26, pixels at 26 + 768
    // = 794.
    TBmpFields core;
    core.headerSize = 12;
    core.bits = 8;
    core.colours = Bytes(3 * 256, 0);
    // Masks after a 40-byte header: 14 + 40 + 12 = 66, and with no colour table the palette offset
    // equals the pixel offset.
    TBmpFields masked;
    masked.bits = 16;
    masked.compression = BiBitFields;
    masked.masks = {0xF800, 0x07E0, 0x001F};
    // A 108-byte header holds the masks itself, so the palette begins at 14 + 108 = 122, and 16
    // four-byte colours plus the 6-byte gap put the pixels at 192.
    TBmpFields v4TopDown;
    v4TopDown.headerSize = 108;
    v4TopDown.height = -2;
    v4TopDown.bits = 4;
    v4TopDown.colours = Colours(16);
    v4TopDown.gap = 6;
    TBmpFields twoPlanes;  // the reader refuses it; parsing does not judge
    twoPlanes.planes = 2;
    struct Case {
        const char* name;
        TBmpFields fields;
        std::int64_t rows;
        bool topDown;
        std::uint64_t paletteOffset, pixelOffset;
    } const cases[] = {
        {"core header", core, 2, false, 26, 26 + 768},
        {"masks after a 40-byte header", masked, 2, false, 66, 66},
        {"V4 header, top-down, gap", v4TopDown, 2, true, 122, 122 + 64 + 6},
        {"two planes", twoPlanes, 2, false, 54, 54},
    };
    for (const Case& c : cases) {
        // Bytes are passed directly, without a stream; each field is compared against what Build
        // was given.
        const TBmpInfo info = ParseBmpHeaders(Build(c.fields));
        EXPECT_EQ(info.headerSize, c.fields.headerSize) << c.name;
        EXPECT_EQ(info.width, c.fields.width) << c.name;
        // Rows() is expected to be 2 for a height of -2, with TopDown() carrying the sign.
        EXPECT_EQ(info.Rows(), c.rows) << c.name;
        EXPECT_EQ(info.TopDown(), c.topDown) << c.name;
        EXPECT_EQ(info.planes, c.fields.planes) << c.name;
        EXPECT_EQ(info.bits, c.fields.bits) << c.name;
        EXPECT_EQ(info.compression, c.fields.compression) << c.name;
        EXPECT_EQ(info.paletteOffset, c.paletteOffset) << c.name;
        EXPECT_EQ(info.pixelOffset, c.pixelOffset) << c.name;
    }
}

TEST(BmpHeaders, ForeignOrCutShortHeadersAreRefused) {
    TBmpFields foreign;
    foreign.signature = "MB";
    TBmpFields oddSize;
    // 41 matches no header size the parser knows, which is a format refusal rather than a read
    // error.
    oddSize.headerSize = 41;
    TBmpFields masked;
    masked.bits = 16;
    masked.compression = BiBitFields;
    masked.masks = {0xF800, 0x07E0, 0x001F};
    const Bytes whole = Build(TBmpFields{});
    const Bytes maskedFile = Build(masked);
    EXPECT_THROW(ParseBmpHeaders(Build(foreign)), EInvalidGraphic);
    EXPECT_THROW(ParseBmpHeaders(Build(oddSize)), EInvalidGraphic);
    // Cuts at 0 (nothing), 13 (inside the 14-byte file header), 17 (inside the header size field)
    // and 53 (one byte short of the 40-byte header) must all be read errors.
    for (const std::size_t cut : {0, 13, 17, 53})
        EXPECT_THROW(ParseBmpHeaders(std::span(whole).first(cut)), EReadError) << "cut at " << cut;
    // Masks of this file run from 54 to 66, so 60 bytes leave them half written.
    EXPECT_THROW(ParseBmpHeaders(std::span(maskedFile).first(60)), EReadError) << "masks cut short";
}

TEST(BmpCorpus, FilesOfOnePictureDecodeAlike) {
    struct Member {
        const char* file;
        TPixelFormat format;
        // The largest per-channel difference allowed between this member and the group's first
        // member.
        int tolerance;  // per channel, for fewer bits than 8
    };
    struct Anchor {
        int x, y;
        TRGB colour;  // from the reference rendering shipped with the files
    };
    struct Group {
        // The first member's pixels are checked at the anchors; each member, the first included,
        // is then compared with it pixel by pixel.
        std::vector<Member> members;  // the first is compared with the anchors, the rest with it
        std::vector<Anchor> anchors;
    } groups[] = {
        {{{"pal8.bmp", pf8bit, 0},
          {"pal8-0.bmp", pf8bit, 0},
          {"pal8rle.bmp", pf8bit, 0},
          {"pal8topdown.bmp", pf8bit, 0},
          {"pal8os2.bmp", pf8bit, 0},
          {"pal8v5.bmp", pf8bit, 0},
          {"pal8offs.bmp", pf8bit, 0}},
         {{0, 0, {255, 0, 0}}, {126, 0, {153, 170, 204}}, {126, 63, {102, 85, 102}}, {5, 40, {51, 43, 0}}}},
        {{{"pal4.bmp", pf4bit, 0}, {"pal4rle.bmp", pf4bit, 0}},
         {{0, 0, {255, 0, 0}}, {126, 0, {255, 128, 255}}, {0, 63, {0, 0, 0}}, {63, 32, {255, 255, 255}}}},
        {{{"pal1.bmp", pf1bit, 0}, {"pal1wb.bmp", pf1bit, 0}},
         {{0, 0, {255, 255, 255}}, {0, 63, {0, 0, 0}}, {63, 32, {255, 255, 255}}}},
        {{{"rgb24.bmp", pf24bit, 0},
          {"rgb32.bmp", pf32bit, 0},
          {"rgb32bf.bmp", pf24bit, 0},
          {"rgb16-565.bmp", pf16bit, 7}},
         {{0, 0, {255, 0, 0}}, {126, 0, {159, 159, 189}}, {126, 63, {96, 96, 126}}, {5, 40, {93, 41, 41}}}},
    };
    const auto load = [](const char* file) {
        TMemoryStream stream;
        // VISTREL_CORPUS is a directory given to the build; LoadFromFile reads the whole file into
        // the stream.
        stream.LoadFromFile(std::string(VISTREL_CORPUS "/bmp/") + file);
        return ReadBmp(stream);
    };
    for (const Group& g : groups) {
        const TBitmap first = load(g.members[0].file);
        for (const Anchor& a : g.anchors)
            EXPECT_EQ(first.Pixel(a.x, a.y), a.colour) << g.members[0].file << " at " << a.x << "," << a.y;
        for (const Member& m : g.members) {
            SCOPED_TRACE(m.file);
            const TBitmap b = load(m.file);
            EXPECT_EQ(b.PixelFormat(), m.format) << m.file;
            EXPECT_EQ(b.Width(), first.Width()) << m.file;
            EXPECT_EQ(b.Height(), first.Height()) << m.file;
            // Pixel-by-pixel comparison needs equal sizes; the mismatch is already reported above.
            if (b.Width() != first.Width() || b.Height() != first.Height()) continue;
            int worst = 0;
            for (int y = 0; y < b.Height(); ++y)
                for (int x = 0; x < b.Width(); ++x) {
                    const TRGB p = b.Pixel(x, y), q = first.Pixel(x, y);
                    // Tracks the worst single channel difference over the whole picture, so one
                    // bad pixel fails the member.
                    worst = std::max(
                        {worst, std::abs(p.Red - q.Red), std::abs(p.Green - q.Green), std::abs(p.Blue - q.Blue)});
                }
            EXPECT_LE(worst, m.tolerance) << m.file;
        }
    }
}

TEST(BmpRead, BitFieldsKeepOrWidenTheirLayout) {
    const std::vector<std::uint32_t> std888 = {0xFF0000, 0xFF00, 0xFF};
    struct Case {
        const char* name;
        std::uint32_t headerSize;
        std::uint16_t bits;
        std::uint32_t compression;
        std::vector<std::uint32_t> masks;
        Bytes pixel;
        TPixelFormat format;
        TRGB colour;
    } cases[] = {
        {"16-bit BI_RGB is 5-5-5", 40, 16, BiRgb, {}, {0xE0, 0x7F}, pf15bit, {255, 255, 0}},
        {"5-6-5 masks", 40, 16, BiBitFields, {0xF800, 0x7E0, 0x1F}, {0x00, 0xF8}, pf16bit, {255, 0, 0}},
        {"5-5-5 masks", 40, 16, BiBitFields, {0x7C00, 0x3E0, 0x1F}, {0x1F, 0x00}, pf15bit, {0, 0, 255}},
        {"4-4-4 masks widened", 40, 16, BiBitFields, {0xF00, 0xF0, 0xF}, {0x84, 0x0F}, pf24bit, {255, 136, 68}},
        {"32-bit BI_RGB", 40, 32, BiRgb, {}, {3, 2, 1, 0}, pf32bit, {1, 2, 3}},
        {"standard 32-bit masks", 40, 32, BiBitFields, std888, {3, 2, 1, 0}, pf32bit, {1, 2, 3}},
        {"masks in reverse order", 40, 32, BiBitFields, {0xFF, 0xFF00, 0xFF0000}, {3, 2, 1, 0}, pf24bit, {3, 2, 1}},
        {"10-bit masks", 40, 32, BiBitFields, {0x3FF00000, 0xFFC00, 0x3FF}, {0, 0, 0xF8, 0x3F}, pf24bit, {255, 128, 0}},
        {"alpha masks after the header",
         40,
         32,
         BiAlphaBitFields,
         {0xFF00, 0xFF0000, 0xFF000000, 0xFF},
         {9, 1, 2, 3},
         pf24bit,
         {1, 2, 3}},
        {"masks inside a V2 header", 52, 16, BiBitFields, {0xF00, 0xF0, 0xF}, {0x84, 0x0F}, pf24bit, {255, 136, 68}},
        {"masks inside a V5 header",
         124,
         32,
         BiBitFields,
         {0xFF, 0xFF00, 0xFF0000, 0},
         {3, 2, 1, 0},
         pf24bit,
         {3, 2, 1}},
        {"V5 masks ignored with BI_RGB", 124, 32, BiRgb, {0xFF, 0xFF, 0xFF, 0xFF}, {3, 2, 1, 0}, pf32bit, {1, 2, 3}},
        {"16-bit mask bits above the pixel dropped",
         40,
         16,
         BiBitFields,
         {0x1F800, 0x7E0, 0x1F},
         {0x00, 0xF8},
         pf16bit,
         {255, 0, 0}},
    };
    for (const Case& c : cases) {
        // Each case writes a black first pixel of bits/8 zero bytes, then its own pixel; 8 bytes
        // cover the single row at either depth.
        TBmpFields s;  // 2x1: black, then the case's pixel
        s.headerSize = c.headerSize;
        s.width = 2;
        s.height = 1;
        s.bits = c.bits;
        s.compression = c.compression;
        s.masks = c.masks;
        s.pixels = Bytes(c.bits / 8, 0);
        s.pixels.insert(s.pixels.end(), c.pixel.begin(), c.pixel.end());
        s.pixels.resize(8, 0);
        // The first pixel must stay black under every mask set.
        const TBitmap b = Read(Build(s));
        EXPECT_EQ(b.PixelFormat(), c.format) << c.name;
        EXPECT_EQ(b.Pixel(0, 0), TRGB{}) << c.name;
        EXPECT_EQ(b.Pixel(1, 0), c.colour) << c.name;
    }
}

TEST(BmpRead, WideBitFieldRowsKeepEveryPixel) {
    TBmpFields s;  // 4-4-4 bit fields, widened to 24 bits
    // 9000 pixels at 2 bytes make a row of 18000 bytes.
    s.width = 9000;
    s.height = 1;
    s.bits = 16;
    s.compression = BiBitFields;
    s.masks = {0xF00, 0xF0, 0xF};
    s.pixels.clear();
    // x & 0xFFF cycles every 4096 pixels; x = 0x123 is stored as red 1, green 2, blue 3.
    for (int x = 0; x < s.width; ++x) AppendLE16(s.pixels, x & 0xFFF);
    const TBitmap b = Read(Build(s));
    for (int x = 0; x < s.width; ++x) {
        const auto level = [](int v) { return std::uint8_t(v * 17); };  // 4 bits to 8
        // ASSERT stops at the first wrong pixel instead of reporting thousands.
        ASSERT_EQ(b.Pixel(x, 0), (TRGB{level(x >> 8 & 15), level(x >> 4 & 15), level(x & 15)})) << "x " << x;
    }
}

TEST(BmpRead, PaletteSizeFollowsHeaderAndRoom) {
    struct Case {
        const char* name;
        std::uint32_t headerSize;
        std::uint32_t coloursUsed;
        Bytes colours;
        std::size_t expected;
    };
    // The core header stores 3-byte entries; Colours() would store 4, so this table is built here
    // with the same colours.
    Bytes core;  // 3-byte entries
    for (int i = 0; i < 256; ++i)
        core.insert(core.end(), {std::uint8_t(i), std::uint8_t(i + 100), std::uint8_t(i + 200)});
    // Expected sizes: 0 means 256; the count is capped at 256 and at the room between header and
    // pixels, e.g. 8 bytes of table leave room for 2 entries despite 256 declared.
    const Case cases[] = {
        {"0 colours used means 256", 40, 0, Colours(256), 256},
        {"a short palette is kept", 40, 3, Colours(3), 3},
        {"more than 256 are cut", 40, 300, Colours(300), 256},
        {"the pixels' offset leaves room for 2", 40, 256, Colours(2), 2},
        {"a huge count is cut to the room", 40, 0xFFFFFFFF, Colours(5), 5},
        {"core header", 12, 0, core, 256},
        {"OS/2 16-byte header", 16, 0, Colours(256), 256},
    };
    for (const Case& c : cases) {
        TBmpFields s;
        s.headerSize = c.headerSize;
        s.bits = 8;
        s.coloursUsed = c.coloursUsed;
        s.colours = c.colours;
        // Rows are stored bottom first, so the bottom row holds indices 0 and 1 and the top row
        // 255 and 2.
        s.pixels = {0, 1, 0, 0, 255, 2, 0, 0};  // 2x2: top row 255, 2; bottom row 0, 1
        const TBitmap b = Read(Build(s));
        EXPECT_EQ(b.Palette().size(), c.expected) << c.name;
        // Index 0 of Colours() is blue 0, green 100, red 200, read back as TRGB{200, 100, 0}.
        EXPECT_EQ(b.Pixel(0, 1), (TRGB{200, 100, 0})) << c.name;
        EXPECT_EQ(b.Pixel(1, 1), (TRGB{201, 101, 1})) << c.name;
        // Only a palette shorter than 256 lacks index 255; the tests expect such an index to read
        // as black.
        if (c.expected < 256) {
            EXPECT_EQ(b.Pixel(0, 0), TRGB{}) << c.name << ": index 255 beyond the palette is black";
        }
    }
}

TEST(BmpRead, OffsetAndPaddingAreHonoured) {
    // With a 5-byte gap the pixels start at 14 + 40 + 16 + 5 = 75, and the default offset points
    // there.
    TBmpFields s;  // 3x2 8-bit, rows of 3 bytes padded to 4
    s.width = 3;
    s.bits = 8;
    s.coloursUsed = 4;
    s.colours = Colours(4);
    s.gap = 5;
    // Bottom row {1, 2, 3} plus one pad byte, then top row {3, 2, 1} without its pad.
    s.pixels = {1, 2, 3, 0, 3, 2, 1};  // the last row's padding is missing, no pixel is
    TMemoryStream stream(Build(s));
    EXPECT_EQ(Indices(ReadBmp(stream)), (std::vector<std::string>{"321", "123"}));
    // The reader stops at the end of the data, not expecting the last row's padding.
    EXPECT_EQ(stream.Position(), stream.Size());

    s.pixels.pop_back();  // now a pixel is missing
    // Six pixel bytes leave the top row one pixel short, which must be a read error.
    ExpectRefused<EReadError>(Build(s), "Stream read error", "pixels end early");
}

TEST(BmpRead, HostileHeadersAreRefusedBeforeAllocating) {
    const std::string invalid = "Bitmap image is not valid";
    struct Case {
        const char* name;
        void (*change)(TBmpFields&);
    } cases[] = {
        {"not BM", [](TBmpFields& s) { s.signature = "BA"; }},
        {"header size 66", [](TBmpFields& s) { s.headerSize = 66; }},
        {"width 0", [](TBmpFields& s) { s.width = 0; }},
        {"height 0", [](TBmpFields& s) { s.height = 0; }},
        {"negative width", [](TBmpFields& s) { s.width = -2; }},
        {"planes 0", [](TBmpFields& s) { s.planes = 0; }},
        {"planes 2", [](TBmpFields& s) { s.planes = 2; }},
        {"2 bits", [](TBmpFields& s) { s.bits = 2; }},
        {"64 bits", [](TBmpFields& s) { s.bits = 64; }},
        {"BI_JPEG", [](TBmpFields& s) { s.compression = BiJpeg; }},
        {"RLE8 at 4 bits",
         [](TBmpFields& s) {
             s.bits = 4;
             s.compression = BiRle8;
         }},
        {"RLE4 at 8 bits",
         [](TBmpFields& s) {
             s.bits = 8;
             s.compression = BiRle4;
         }},
        {"bit fields at 24 bits",
         [](TBmpFields& s) {
             s.compression = BiBitFields;
             s.masks = {0xFF0000, 0xFF00, 0xFF};
         }},
        {"OS/2 Huffman",
         [](TBmpFields& s) {
             s.headerSize = 64;
             s.bits = 16;
             s.compression = 3;
         }},
        {"zero blue mask",
         [](TBmpFields& s) {
             s.bits = 16;
             s.compression = BiBitFields;
             s.masks = {0xFF00, 0xFF, 0};
         }},
        {"blue mask above 16 bits",
         [](TBmpFields& s) {
             s.bits = 16;
             s.compression = BiBitFields;
             s.masks = {0xF800, 0x7E0, 0x1F0000};
         }},
        {"overlapping masks",
         [](TBmpFields& s) {
             s.bits = 32;
             s.compression = BiBitFields;
             s.masks = {0xFF0000, 0x1FF00, 0xFF};
         }},
        {"top-down RLE",
         [](TBmpFields& s) {
             s.bits = 8;
             s.compression = BiRle8;
             s.height = -2;
             s.colours = Colours(256);
         }},
        {"2^26 + 8192 pixels",
         [](TBmpFields& s) {
             // 8193 x 8192 = 67,117,056 pixels, just over the 2^26 of the accepted 8192x8192 case
             // below, so the pixel limit lies between them.
             s.width = 8193;
             s.height = -8192;
         }},
        {"row bytes past 32 bits",
         [](TBmpFields& s) {
             // 0x7FFFFFFF pixels at 4 bytes need more row bytes than 32 bits hold.
             s.width = 0x7FFFFFFF;
             s.height = 1;
             s.bits = 32;
         }},
        {"picture bytes past 32 bits",
         [](TBmpFields& s) {
             // 65536 x 65536 x 4 = 2^34 bytes of picture.
             s.width = 65536;
             s.height = 65536;
             s.bits = 32;
         }},
        {"height -2^31",
         [](TBmpFields& s) {
             s.width = 1;
             // An int32 minimum has no positive counterpart, so its row count cannot be taken.
             s.height = std::numeric_limits<std::int32_t>::min();
         }},
        {"pixel offset inside the header", [](TBmpFields& s) { s.pixelOffset = 30; }},
        {"no room for any colour",
         [](TBmpFields& s) {
             s.bits = 8;
             // A pixel offset of 54 leaves no bytes between the 40-byte header and the pixels for
             // the 8-bit colour table.
             s.pixelOffset = 54;
         }},
    };
    // Each case changes one aspect of the valid default file, so the refusal is due to that change
    // alone.
    for (const Case& c : cases) {
        TBmpFields s;
        c.change(s);
        ExpectRefused<EInvalidGraphic>(Build(s), invalid, c.name);
    }

    // 8192 x 8192 x 4 bytes is 256 MB, far above the child's headroom, so the reader must notice
    // the 16 missing megabytes of data without allocating the whole picture first.
    TBmpFields big;  // a valid header at the limit over 16 bytes of pixels
    big.width = big.height = 8192;
    big.bits = 32;
    ExpectRefused<EReadError>(Build(big), "Stream read error", "8192x8192 without its pixels");
    const Bytes file = Build(TBmpFields());
    // 20 bytes hold the file header and only 6 bytes of the info header.
    ExpectRefused<EReadError>(Bytes(file.begin(), file.begin() + 20), "Stream read error", "header cut short");
}

TEST(BmpRead, RlePixelsStayInsideThePicture) {
    struct Case {
        const char* name;
        bool fourBits;
        Bytes data;
        std::vector<std::string> expected;  // top row first
    } cases[] = {
        // RLE8, 4x3
        {"runs, absolute runs, end of line and of bitmap",
         false,
         {4, 1, 0, 0, /**/ 0, 3, 2, 3, 4, 0 /* padding */, 1, 5, 0, 0, /**/ 1, 6, 0, 1, /* after the end */ 3, 9},
         {"6000", "2345", "1111"}},
        {"a run past the row end is cut", false, {1, 2, 0, 0, 6, 1, 2, 3, 0, 0, 1, 3, 0, 1}, {"3000", "1111", "2000"}},
        {"an absolute run past the row end is cut",
         false,
         {0, 5, 1, 2, 3, 4, 5, 0, 0, 0, 2, 9, 0, 1},
         {"0000", "9900", "1234"}},
        {"a delta skips pixels, which stay 0", false, {1, 1, 0, 2, 2, 1, 1, 7, 0, 1}, {"0000", "0007", "1000"}},
        {"a delta past the picture end ends decoding", false, {1, 1, 0, 2, 0, 5, 4, 9}, {"0000", "0000", "1000"}},
        {"a delta past the row end drops pixels until the line ends",
         false,
         {0, 2, 200, 0, 2, 4, 0, 0, 1, 3},
         {"0000", "3000", "0000"}},
        {"data ending in an absolute run leaves the rest 0", false, {4, 1, 0, 0, 0, 4, 5, 6}, {"0000", "5600", "1111"}},
        {"data ending inside a delta", false, {2, 8, 0, 2, 1}, {"0000", "0000", "8800"}},
        {"more lines than the picture has",
         false,
         {1, 1, 0, 0, 1, 2, 0, 0, 1, 3, 0, 0, 1, 4, 0, 0, 1, 5},
         {"3000", "2000", "1000"}},
        // RLE4, 5x3
        {"nibble runs and an even absolute run",
         true,
         {5, 0x12, 0, 0, 0, 3, 0x34, 0x50, 2, 0x77, 0, 1},
         {"00000", "34577", "12121"}},
        {"an odd absolute run is padded to a word",
         true,
         {0, 5, 0x12, 0x34, 0x50, 0, 0, 0, 7, 0xAB, 0, 1},
         {"00000", "ABABA", "12345"}},
        {"a delta in four bits", true, {0, 2, 1, 2, 1, 0xC0, 0, 1}, {"0C000", "00000", "00000"}},
    };
    // 16 colours keep every index a single hex digit, and a width of 5 makes RLE4 rows end on a
    // half byte.
    for (const Case& c : cases) {
        TBmpFields s;
        s.width = c.fourBits ? 5 : 4;
        s.height = 3;
        s.bits = c.fourBits ? 4 : 8;
        s.compression = c.fourBits ? BiRle4 : BiRle8;
        s.coloursUsed = 16;
        s.colours = Colours(16);
        s.pixels = c.data;
        // Each case's data is the whole pixel area, so decoding ends at the bitmap end code or
        // when the data runs out.
        const TBitmap b = Read(Build(s));
        EXPECT_EQ(b.PixelFormat(), c.fourBits ? pf4bit : pf8bit) << c.name;
        EXPECT_EQ(Indices(b), c.expected) << c.name;
    }
}
