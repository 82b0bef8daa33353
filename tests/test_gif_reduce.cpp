// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <ostream>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "base/bmp.h"
#include "base/exceptions.h"
#include "base/palettes.h"
#include "codecs/gif/gif_reduce.h"
#include "test_support.h"

using namespace vistrel;
using Bytes = std::vector<std::uint8_t>;

namespace {

const TRGB Black{0, 0, 0}, White{255, 255, 255}, Red{255, 0, 0}, Green{0, 255, 0}, Blue{0, 0, 255}, Yellow{255, 255, 0};
const TRGB FillGrey{128, 128, 128};

void Put(TBitmap& b, int x, int y, TRGB c) {
    std::uint8_t* p = b.ScanLine(y) + 3 * x;
    p[0] = c.Blue;
    p[1] = c.Green;
    p[2] = c.Red;
}

// A 24-bit picture from its pixels in the order a BMP stores them: bottom row first.
TBitmap BottomUp(int width, const std::vector<TRGB>& pixels) {
    const int height = static_cast<int>(pixels.size()) / width;
    TBitmap b(width, height, pf24bit);
    for (std::size_t i = 0; i < pixels.size(); ++i)
        Put(b, static_cast<int>(i) % width, height - 1 - static_cast<int>(i) / width, pixels[i]);
    return b;
}

// A 24-bit picture from its rows, top first.
TBitmap TopDown(int width, const std::vector<TRGB>& pixels) {
    const int height = static_cast<int>(pixels.size()) / width;
    TBitmap b(width, height, pf24bit);
    for (std::size_t i = 0; i < pixels.size(); ++i)
        Put(b, static_cast<int>(i) % width, static_cast<int>(i) / width, pixels[i]);
    return b;
}

// The output read back field by field.
struct Dib {
    Bytes bytes;

    std::uint16_t Word(std::size_t at) const {
        return static_cast<std::uint16_t>(bytes.at(at) | bytes.at(at + 1) << 8);
    }
    std::uint32_t DWord(std::size_t at) const { return Word(at) | static_cast<std::uint32_t>(Word(at + 2)) << 16; }
    int Width() const { return static_cast<int>(DWord(18)); }
    int Height() const { return static_cast<int>(DWord(22)); }
    int Bits() const { return Word(28); }
    std::uint32_t ColoursUsed() const { return DWord(46); }
    std::size_t Stride() const { return (static_cast<std::size_t>(Width()) * Bits() + 31) / 32 * 4; }

    TRGB Colour(int i) const { return {bytes.at(56 + 4 * i), bytes.at(55 + 4 * i), bytes.at(54 + 4 * i)}; }
    std::uint8_t Reserved(int i) const { return bytes.at(57 + 4 * i); }
    std::vector<TRGB> Colours(int count) const {
        std::vector<TRGB> colours;
        for (int i = 0; i < count; ++i) colours.push_back(Colour(i));
        return colours;
    }
    // Pixel x of memory row y (0 is the bottom row).
    int Index(int x, int y) const {
        const std::uint8_t byte = bytes.at(DWord(10) + y * Stride() + x * Bits() / 8);
        const int shift = 8 - Bits() - x * Bits() % 8;
        return byte >> shift & ((1 << Bits()) - 1);
    }
    // Every pixel in memory order.
    std::vector<int> Indices() const {
        std::vector<int> all;
        for (int y = 0; y < Height(); ++y)
            for (int x = 0; x < Width(); ++x) all.push_back(Index(x, y));
        return all;
    }
};

Dib Reduce(const TBitmap& bitmap, TReductionMethod method, TPixelFormat target = pf8bit) {
    const auto stream = ReduceToDIBStream(bitmap, target, method);
    EXPECT_EQ(stream->Position(), 0u);
    return {stream->Bytes()};
}

void ExpectGreyFrom(const Dib& dib, int first) {
    for (int i = first; i < 256; ++i) {
        EXPECT_EQ(dib.Colour(i), FillGrey) << "entry " << i;
        EXPECT_EQ(dib.Reserved(i), 0) << "entry " << i;
    }
}

// Pixel x of row y (top first) of a palette bitmap.
void SetIndex(TBitmap& b, int x, int y, int index) {
    const int bits = BitsPerPixel(b.PixelFormat());
    std::uint8_t& byte = b.ScanLine(y)[x * bits / 8];
    const int shift = 8 - bits - x * bits % 8;
    byte = static_cast<std::uint8_t>((byte & ~(((1 << bits) - 1) << shift)) | index << shift);
}

std::vector<TRGB> Distinct(int count, TRGB (*colour)(int)) {
    std::vector<TRGB> colours;
    for (int i = 0; i < count; ++i) colours.push_back(colour(i));
    return colours;
}

std::vector<TRGB> VgaColours() {
    std::vector<TRGB> colours;
    for (const TPaletteEntry& e : VgaPalette()) colours.push_back({e.peRed, e.peGreen, e.peBlue});
    return colours;
}

const std::uint8_t Levels4[] = {0, 85, 170, 255};
const std::uint8_t Levels6[] = {0, 51, 102, 153, 204, 255};
const std::uint8_t Levels7[] = {0, 43, 85, 128, 170, 213, 255};
const std::uint8_t Levels8[] = {0, 36, 73, 109, 146, 182, 219, 255};

}  // namespace

// Each method with colours it keeps exactly: the output is a BMP our reader takes back to the
// same picture, and every header field and padding byte is as laid out.
TEST(ReduceToDIBStream, WritesTheBmpLayoutForEveryMethodAndWidth) {
    struct Case {
        const char* name;
        TPixelFormat target;
        TReductionMethod method;
        std::vector<TRGB> colours;
        int coloursUsed;  // -1: one per distinct colour in the picture
    } const cases[] = {
        {"popularity", pf8bit, rmPopularity,
         Distinct(200,
                  [](int i) {
                      return TRGB{static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(i * 91),
                                  static_cast<std::uint8_t>(i * 13)};
                  }),
         0},
        // Cell centres; cell 0 is left out, its box would be black.
        {"median cut", pf8bit, rmMedianCut,
         Distinct(60,
                  [](int i) {
                      const int cell = i * 67 % 4095 + 1;
                      return TRGB{static_cast<std::uint8_t>((cell >> 8) * 16 + 15),
                                  static_cast<std::uint8_t>((cell >> 4 & 15) * 16 + 15),
                                  static_cast<std::uint8_t>((cell & 15) * 16 + 15)};
                  }),
         -1},
        {"uniform 784", pf8bit, rmUniform784,
         Distinct(40,
                  [](int i) {
                      return TRGB{Levels7[i % 7], Levels8[i * 3 % 8], Levels4[i / 3 % 4]};
                  }),
         224},
        {"uniform 666", pf8bit, rmUniform666,
         Distinct(40,
                  [](int i) {
                      return TRGB{Levels6[i % 6], Levels6[i / 6 % 6], Levels6[i * 5 % 6]};
                  }),
         216},
        {"grayscale", pf8bit, rmGrayscale,
         Distinct(256,
                  [](int i) {
                      const auto v = static_cast<std::uint8_t>(i);
                      return TRGB{v, v, v};
                  }),
         0},
        {"1 bit", pf1bit, rmPopularity, {Black, White}, 0},
        {"4 bits", pf4bit, rmPopularity, VgaColours(), 0},
    };

    const struct { int width, height; } sizes[] = {{1, 1}, {2, 3}, {3, 2}, {5, 3}, {7, 5}, {9, 4}, {113, 7}};
    for (const Case& c : cases) {
        for (const auto& size : sizes) {
            SCOPED_TRACE(std::string(c.name) + " " + std::to_string(size.width) + "x" + std::to_string(size.height));
            std::vector<TRGB> pixels;
            for (int i = 0; i < size.width * size.height; ++i)
                pixels.push_back(c.colours[(i * 7 + i / size.width * 3) % c.colours.size()]);
            const TBitmap source = TopDown(size.width, pixels);
            const Dib dib = Reduce(source, c.method, c.target);

            const int bits = BitsPerPixel(c.target);
            const std::size_t paletteBytes = 4u << bits;
            const std::size_t stride = (static_cast<std::size_t>(size.width) * bits + 31) / 32 * 4;
            std::set<TColor> distinct;
            for (TRGB p : pixels) distinct.insert(RGBToColor(p));
            const auto used = static_cast<std::uint32_t>(c.coloursUsed >= 0 ? c.coloursUsed : distinct.size());
            EXPECT_EQ(dib.bytes.size(), 54 + paletteBytes + stride * size.height);
            if (dib.bytes.size() != 54 + paletteBytes + stride * size.height) continue;
            EXPECT_EQ(dib.Word(0), 0x4D42);
            EXPECT_EQ(dib.DWord(2), dib.bytes.size());
            EXPECT_EQ(dib.DWord(6), 0u);
            EXPECT_EQ(dib.DWord(10), 54 + paletteBytes);
            EXPECT_EQ(dib.DWord(14), 40u);
            EXPECT_EQ(dib.Width(), size.width);
            EXPECT_EQ(dib.Height(), size.height);
            EXPECT_EQ(dib.Word(26), 1);
            EXPECT_EQ(dib.Bits(), bits);
            EXPECT_EQ(dib.DWord(30), 0u);
            EXPECT_EQ(dib.DWord(34), stride * size.height);
            EXPECT_EQ(dib.DWord(38), 0u);
            EXPECT_EQ(dib.DWord(42), 0u);
            EXPECT_EQ(dib.ColoursUsed(), used);
            EXPECT_EQ(dib.DWord(50), 0u);
            const std::size_t rowBytes = (static_cast<std::size_t>(size.width) * bits + 7) / 8;
            for (int y = 0; y < size.height; ++y)
                for (std::size_t i = rowBytes; i < stride; ++i)
                    EXPECT_EQ(dib.bytes[54 + paletteBytes + y * stride + i], 0) << "padding of row " << y;

            TMemoryStream stream(dib.bytes);
            EXPECT_TRUE(SamePixels(ReadBmp(stream), source));
        }
    }
}

TEST(Popularity, OrdersColoursByCountThenByFirstAppearanceBottomRowFirst) {
    const TRGB A{10, 20, 30}, B{200, 100, 0}, C{1, 2, 3};
    struct Case {
        const char* name;
        int width;
        std::vector<TRGB> memoryOrder;
        std::vector<TRGB> palette;
        std::vector<int> indices;
    } cases[] = {
        {"one colour", 3, {A, A, A, A, A, A}, {A}, {0, 0, 0, 0, 0, 0}},
        // Top row A B, bottom row B A: B is met first.
        {"equal counts", 2, {B, A, A, B}, {B, A}, {0, 1, 1, 0}},
        {"most frequent first", 3, {A, B, B, C, C, C}, {C, B, A}, {2, 1, 1, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Dib dib = Reduce(BottomUp(c.width, c.memoryOrder), rmPopularity);
        for (std::size_t i = 0; i < c.palette.size(); ++i) {
            EXPECT_EQ(dib.Colour(static_cast<int>(i)), c.palette[i]) << "entry " << i;
            EXPECT_EQ(dib.Reserved(static_cast<int>(i)), 0);
        }
        ExpectGreyFrom(dib, static_cast<int>(c.palette.size()));
        EXPECT_EQ(dib.Indices(), c.indices);
        EXPECT_EQ(dib.ColoursUsed(), 0u);
    }
}

// Colour i spreads bit 0 of i into the low bit of blue, bit 1 into red and bit 2 into green,
// the bits the masks drop in that order; the rest of i keeps the colours apart.
TRGB SpreadColour(int i) {
    const int rest = i >> 3;
    return {static_cast<std::uint8_t>((rest & 63) << 2 | (i >> 1 & 1)),
            static_cast<std::uint8_t>((rest >> 6) << 1 | (i >> 2 & 1)), static_cast<std::uint8_t>(2 | (i & 1))};
}

// Up to 2049 colours fit the table; each colour past that drops one more mask bit, blue first,
// then red, then green, until the masked colours fit. The dropped bits show in the palette.
TEST(Popularity, NarrowsTheMasksBlueRedGreenUntilTheColoursFit) {
    const struct {
        int colours;
        int droppedBits;
    } cases[] = {{2049, 0}, {2050, 1}, {4100, 2}, {8200, 3}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.colours) + " colours");
        const Dib dib = Reduce(BottomUp(c.colours, Distinct(c.colours, SpreadColour)), rmPopularity);
        // Every masked colour has the same count, so they come in order of first appearance.
        std::vector<TRGB> palette;
        for (int k = 0; k < 256; ++k) palette.push_back(SpreadColour(k << c.droppedBits));
        EXPECT_EQ(dib.Colours(256), palette);
        std::vector<int> have, want;
        for (int i = 0; i < 256 << c.droppedBits; ++i) {
            have.push_back(dib.Index(i, 0));
            want.push_back(i >> c.droppedBits);
        }
        EXPECT_EQ(have, want);
    }
}

// Colours that merge under a narrower mask count together, before the pixel that overflows the
// table and after it: (0,1) has 1 + 3 pixels, (2,3) 3 + 2, and (4,5) 1 + 1 before and 3 after.
TEST(Popularity, CountsMergedColoursTogether) {
    std::vector<TRGB> pixels;
    const int repeats[] = {1, 3, 3, 2};
    for (int i = 0; i < 2050; ++i) pixels.insert(pixels.end(), i < 4 ? repeats[i] : 1, SpreadColour(i));
    pixels.insert(pixels.end(), 3, SpreadColour(4));
    const Dib dib = Reduce(BottomUp(static_cast<int>(pixels.size()), pixels), rmPopularity);
    const TRGB want[] = {SpreadColour(2), SpreadColour(4), SpreadColour(0), SpreadColour(6)};
    for (int k = 0; k < 4; ++k) EXPECT_EQ(dib.Colour(k), want[k]) << "entry " << k;
}

TEST(Popularity, MapsTheRestToTheNearestChosenColourLowerIndexOnATie) {
    // 256 colours twice each are chosen: (2k, 0, 0) at index k, (2k, 200, 0) at index 128 + k.
    std::vector<TRGB> pixels;
    for (int k = 0; k < 256; ++k) {
        const TRGB chosen{static_cast<std::uint8_t>(2 * (k % 128)), static_cast<std::uint8_t>(k < 128 ? 0 : 200), 0};
        pixels.insert(pixels.end(), {chosen, chosen});
    }
    const struct {
        TRGB colour;
        int index;
    } rest[] = {
        {{11, 0, 0}, 5},      // as near to 10 (5) as to 12 (6)
        {{11, 199, 0}, 133},  // as near to (10, 200) as to (12, 200)
        {{0, 100, 0}, 0},     // as near to (0, 0) as to (0, 200)
        {{50, 10, 0}, 25},   {{255, 255, 255}, 255},
    };
    for (const auto& r : rest) pixels.push_back(r.colour);
    pixels.resize(11 * 47, rest[0].colour);  // whole rows of 11

    const Dib dib = Reduce(BottomUp(11, pixels), rmPopularity);
    for (int k = 0; k < 256; ++k) ASSERT_EQ(dib.Colour(k), pixels[2 * k]) << "entry " << k;
    for (std::size_t i = 0; i < std::size(rest); ++i)
        EXPECT_EQ(dib.Index((512 + i) % 11, (512 + i) / 11), rest[i].index) << i;
}

// The popularity method as plainly as it can be written, to check the fast paths of the real one
// against: whole passes from the start with ever narrower masks until the colours fit, the
// largest count picked again and again, then the nearest picked colour for each of the rest.
struct Popular {
    std::vector<TRGB> palette;
    std::vector<int> indices;  // memory order
};

Popular PlainPopularity(const std::vector<TRGB>& memoryOrder) {
    constexpr std::size_t MaxEntries = 2049;
    std::uint8_t red = 255, green = 255, blue = 255;
    const auto masked = [&](TRGB c) {
        return TRGB{static_cast<std::uint8_t>(c.Red & red), static_cast<std::uint8_t>(c.Green & green),
                    static_cast<std::uint8_t>(c.Blue & blue)};
    };
    std::vector<std::pair<TRGB, long>> entries;  // colour, count
    std::map<TColor, std::size_t> entryOf;
    for (bool full = true; full;) {
        entries.clear();
        entryOf.clear();
        full = false;
        for (TRGB c : memoryOrder) {
            const auto [found, added] = entryOf.try_emplace(RGBToColor(masked(c)), entries.size());
            if (!added) {
                ++entries[found->second].second;
            } else if (entries.size() == MaxEntries) {
                full = true;
                if (red < green)
                    green = static_cast<std::uint8_t>(green << 1);
                else if (red > blue)
                    red = static_cast<std::uint8_t>(red << 1);
                else
                    blue = static_cast<std::uint8_t>(blue << 1);
                break;
            } else {
                entries.push_back({masked(c), 1});
            }
        }
    }
    Popular result{std::vector<TRGB>(256, FillGrey), {}};
    std::vector<int> indexOf(entries.size(), -1);
    for (std::size_t i = 0; i < 256 && i < entries.size(); ++i) {
        std::size_t best = 0;
        for (std::size_t e = 1; e < entries.size(); ++e)
            if (entries[e].second > entries[best].second) best = e;
        indexOf[best] = static_cast<int>(i);
        entries[best].second = 0;
        result.palette[i] = entries[best].first;
    }
    for (std::size_t e = 0; e < entries.size(); ++e) {
        if (entries[e].second == 0) continue;
        int bestDistance = 0x30000;
        for (int i = 0; i < 256; ++i) {
            const TRGB a = entries[e].first, b = result.palette[i];
            const int dr = a.Red - b.Red, dg = a.Green - b.Green, db = a.Blue - b.Blue;
            if (dr * dr + dg * dg + db * db < bestDistance) {
                bestDistance = dr * dr + dg * dg + db * db;
                indexOf[e] = i;
            }
        }
    }
    for (TRGB c : memoryOrder) result.indices.push_back(indexOf[entryOf.at(RGBToColor(masked(c)))]);
    return result;
}

std::uint8_t Clamped(int v) { return static_cast<std::uint8_t>(std::clamp(v, 0, 255)); }

// Pictures in memory order, made from a seed.
std::vector<TRGB> Noise(std::mt19937& random, std::size_t size) {
    std::vector<TRGB> pixels(size);
    for (TRGB& p : pixels)
        p = {static_cast<std::uint8_t>(random()), static_cast<std::uint8_t>(random()),
             static_cast<std::uint8_t>(random())};
    return pixels;
}

// A smooth gradient with a little grain, like a photo.
std::vector<TRGB> Grain(std::mt19937& random, std::size_t size, int width) {
    std::vector<TRGB> pixels(size);
    for (std::size_t i = 0; i < size; ++i) {
        const int x = static_cast<int>(i % width), y = static_cast<int>(i / width);
        const auto grain = [&] { return static_cast<int>(random() % 7) - 3; };
        pixels[i] = {Clamped(x + grain()), Clamped(2 * y + grain()), Clamped(100 + (x + y) / 3 + grain())};
    }
    return pixels;
}

// Runs of random lengths up to longest, like a screen: in a few hundred colours, or in more; with
// low bits, the colours fit once that many bits of each channel are masked off.
std::vector<TRGB> Runs(std::mt19937& random, std::size_t size, unsigned colours = 300, unsigned longest = 40,
                       int lowBits = 0) {
    std::vector<TRGB> pixels;
    while (pixels.size() < size) {
        std::uint32_t c = random() % colours * 0x9E3779u;
        if (lowBits > 0) c ^= random() & 0x010101u * ((1u << lowBits) - 1);
        pixels.insert(
            pixels.end(), 1 + random() % longest,
            TRGB{static_cast<std::uint8_t>(c >> 16), static_cast<std::uint8_t>(c >> 8), static_cast<std::uint8_t>(c)});
    }
    pixels.resize(size);
    return pixels;
}

// Base colours with random low bits: many colours, which fit once lowBits bits of each channel
// are masked off.
std::vector<TRGB> LowBits(std::mt19937& random, std::size_t size, int bases, int lowBits) {
    std::vector<TRGB> base = Noise(random, static_cast<std::size_t>(bases));
    std::vector<TRGB> pixels(size);
    const unsigned low = (1u << lowBits) - 1;
    for (TRGB& p : pixels) {
        const TRGB b = base[random() % base.size()];
        p = {static_cast<std::uint8_t>((b.Red & ~low) | (random() & low)),
             static_cast<std::uint8_t>((b.Green & ~low) | (random() & low)),
             static_cast<std::uint8_t>((b.Blue & ~low) | (random() & low))};
    }
    return pixels;
}

// 2049 colours at 6 bits per channel, all with bit 1 of green set, first; then more colours
// that differ from them only in bits the masks drop before that one. The masks stop one
// narrowing short of 6 bits per channel, where the colours just fit.
std::vector<TRGB> AtTheLimit(std::mt19937& random, std::size_t size) {
    std::vector<TRGB> pixels;
    for (int k = 0; k < 2049; ++k)
        pixels.push_back({static_cast<std::uint8_t>((k & 63) << 2), static_cast<std::uint8_t>((k >> 6 & 63) << 2 | 2),
                          static_cast<std::uint8_t>(k >> 12 << 2)});
    while (pixels.size() < size) {
        const TRGB b = pixels[random() % 2049];
        pixels.push_back({static_cast<std::uint8_t>(b.Red | (random() & 3)),
                          static_cast<std::uint8_t>(b.Green | (random() & 1)),
                          static_cast<std::uint8_t>(b.Blue | (random() & 3))});
    }
    return pixels;
}

// Pictures that take every way through the counting: few colours counted exactly; colours that
// fit after a few narrowings; colours that fit at 6 bits per channel only, or just before; more
// colours than entries at 6 bits per channel, narrowed further after counting. Runs take the
// ways a run at a time, replayed from the counting's record or, past its bound, read again.
// Each from 24 and 32 bits.
TEST(Popularity, MatchesAPlainPopularity) {
    std::mt19937 random(2049);
    const struct {
        const char* name;
        int width, height;
        std::vector<TRGB> pixels;
    } cases[] = {
        {"runs", 211, 53, Runs(random, 211 * 53)},
        {"a bit per channel", 97, 61, LowBits(random, 97 * 61, 900, 1)},
        {"two bits per channel", 173, 29, LowBits(random, 173 * 29, 1500, 2)},
        {"at the limit", 51, 99, AtTheLimit(random, 51 * 99)},
        {"just over the limit", 89, 113, LowBits(random, 89 * 113, 2300, 2)},
        {"grain", 190, 111, Grain(random, 190 * 111, 190)},
        {"noise", 131, 67, Noise(random, 131 * 67)},
        {"runs in many colours", 640, 100, Runs(random, 640 * 100, 5000)},
        {"short runs in many colours", 389, 37, Runs(random, 389 * 37, 5000, 6)},
        {"short runs that fit after narrowing", 600, 80, Runs(random, 600 * 80, 1200, 8, 1)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Popular want = PlainPopularity(c.pixels);
        const TBitmap picture = BottomUp(c.width, c.pixels);
        for (TPixelFormat format : {pf24bit, pf32bit, pfDevice}) {
            SCOPED_TRACE(testing::Message() << "format " << int(format));
            TBitmap source = picture;
            source.SetPixelFormat(format);
            if (format == pfDevice)  // a grab may carry anything in the filler byte
                for (int y = 0; y < source.Height(); ++y)
                    for (int x = 0; x < source.Width(); ++x)
                        source.ScanLine(y)[4 * x + 3] = static_cast<std::uint8_t>(x * 37 + y);
            const Dib dib = Reduce(source, rmPopularity);
            EXPECT_EQ(dib.Colours(256), want.palette);
            EXPECT_EQ(dib.Indices(), want.indices);
        }
    }
}

// Worked by hand; the comments give the cells as 4-bit red, green, blue.
TEST(MedianCut, SplitsBoxesAsWorkedByHand) {
    struct Case {
        const char* name;
        int width;
        std::vector<TRGB> topDown;
        std::vector<TRGB> palette;
        std::vector<int> indicesTopDown;
    };
    // P (0,3,0) 1 pixel, Q (1,1,0) 2, R (2,2,0) 1, S (3,0,0) 4. Box 0 splits on red into
    // {P,Q,R} (4 pixels, red extent 32) and {S}; then on green, its cells sorted Q,R,P, into
    // {Q} and {R,P} with corner green 32 and extents 32, 223, 255; that box splits on blue.
    const TRGB P{0x05, 0x35, 0x05}, Q{0x1A, 0x12, 0x00}, R{0x2F, 0x20, 0x0F}, S{0x30, 0x0C, 0x01};
    // A (0,0,0) 5 pixels, B (0,0,1) 1, C (0,0,2) 1. Red has the widest extent (255) although
    // the cells share their red; A alone holds more than half, so it stays alone.
    const TRGB A{3, 4, 5}, B{0, 0, 0x1F}, C{0, 0, 0x20};
    // C_i = (i, 15 - i, 0) for i 0..15, one pixel each. After the red split, box 0's eight
    // cells come in falling green and must be sorted (the quicksort path) before its green
    // split into {C7..C4} and {C3..C0}; every cell ends in a box of its own.
    std::vector<TRGB> falling;
    for (int i = 0; i < 16; ++i)
        falling.push_back({static_cast<std::uint8_t>(16 * i + 5), static_cast<std::uint8_t>(16 * (15 - i) + 5), 5});
    // Eight cells of red 0, 0, 0, 1, 1, 2, 2, 2 (the last with two pixels). The quicksort's
    // partition around the middle cell swaps the two cells of red 1, so (1,3,15) goes with the
    // first half and (1,3,0) with the second; a stable sort would split them the other way.
    const std::vector<TRGB> swapped = {{5, 53, 5},  {5, 53, 245},  {5, 149, 245},  {21, 53, 5},   {21, 53, 245},
                                       {37, 53, 5}, {37, 53, 245}, {37, 149, 245}, {37, 149, 245}};
    const Case cases[] = {
        {"two axes",
         4,
         {S, S, Q, P, S, S, R, Q},
         {{31, 31, 15}, {63, 15, 15}, {47, 47, 15}, {15, 63, 15}},
         {1, 1, 0, 3, 1, 1, 2, 0}},
        {"black box", 7, {B, A, A, C, A, A, A}, {{0, 0, 0}, {15, 15, 31}, {15, 15, 47}}, {1, 0, 0, 2, 0, 0, 0}},
        {"sorted cells",
         16,
         falling,
         {{127, 143, 15},
          {239, 31, 15},
          {47, 223, 15},
          {95, 175, 15},
          {191, 79, 15},
          {223, 47, 15},
          {31, 239, 15},
          {79, 191, 15},
          {159, 111, 15},
          {207, 63, 15},
          {15, 255, 15},
          {143, 127, 15},
          {175, 95, 15},
          {111, 159, 15},
          {255, 15, 15},
          {63, 207, 15}},
         {10, 6, 2, 15, 7, 3, 13, 0, 11, 8, 12, 4, 9, 5, 1, 14}},
        {"equal keys",
         9,
         swapped,
         {{15, 63, 15},
          {31, 63, 15},
          {31, 63, 255},
          {15, 63, 255},
          {47, 63, 255},
          {47, 63, 15},
          {15, 159, 255},
          {47, 159, 255}},
         {0, 3, 6, 1, 2, 5, 4, 7, 7}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Dib dib = Reduce(TopDown(c.width, c.topDown), rmMedianCut);
        EXPECT_EQ(dib.ColoursUsed(), c.palette.size());
        for (int i = 0; i < 256; ++i) {
            EXPECT_EQ(dib.Colour(i), i < static_cast<int>(c.palette.size()) ? c.palette[i] : Black) << "entry " << i;
            EXPECT_EQ(dib.Reserved(i), 0);
        }
        std::vector<int> indices;
        for (int y = dib.Height() - 1; y >= 0; --y)
            for (int x = 0; x < dib.Width(); ++x) indices.push_back(dib.Index(x, y));
        EXPECT_EQ(indices, c.indicesTopDown);
    }
}

// With more cells than boxes, a box's colour is the mean of its cells, not weighted by pixels.
TEST(MedianCut, GivesEachBoxTheMeanOfItsCells) {
    std::vector<TRGB> pixels;  // 512 cells, the first of them with 7 pixels: 74 rows of 7
    for (int cell = 0; cell < 512; ++cell) {
        const TRGB colour{static_cast<std::uint8_t>((cell & 15) << 4), static_cast<std::uint8_t>((cell >> 4 & 15) << 4),
                          static_cast<std::uint8_t>((cell >> 8) << 4 | 9)};
        pixels.insert(pixels.end(), cell == 0 ? 7 : 1, colour);
    }
    const Dib dib = Reduce(BottomUp(7, pixels), rmMedianCut);
    ASSERT_EQ(dib.ColoursUsed(), 256u);

    std::map<int, std::set<int>> cellsOf;  // palette index -> cells
    for (std::size_t i = 0; i < pixels.size(); ++i) {
        const TRGB p = pixels[i];
        cellsOf[dib.Index(static_cast<int>(i % 7), static_cast<int>(i / 7))].insert((p.Red >> 4) << 8 |
                                                                                    (p.Green >> 4) << 4 | p.Blue >> 4);
    }
    ASSERT_EQ(cellsOf.size(), 256u);
    for (const auto& [index, cells] : cellsOf) {
        int sum[3] = {};
        for (int cell : cells) {
            sum[0] += cell >> 8;
            sum[1] += cell >> 4 & 15;
            sum[2] += cell & 15;
        }
        const int n = static_cast<int>(cells.size());
        TRGB want{static_cast<std::uint8_t>((16 * sum[0] + 15) / n), static_cast<std::uint8_t>((16 * sum[1] + 15) / n),
                  static_cast<std::uint8_t>((16 * sum[2] + 15) / n)};
        if (want.Red <= 16 && want.Green <= 16 && want.Blue <= 16) want = Black;
        EXPECT_EQ(dib.Colour(index), want) << "entry " << index << " of " << n << " cells";
    }
}

TEST(FixedPalettes, HoldTheirLevelsAndRamps) {
    const struct {
        TReductionMethod method;
        int entry;
        TRGB colour;
        std::uint8_t reserved;
    } cases[] = {
        {rmUniform784, 0, Black, 0},        {rmUniform784, 1 * 32 + 2 * 4 + 3, {43, 73, 255}, 0},
        {rmUniform784, 223, White, 0},      {rmUniform784, 224, FillGrey, 128},  // past the levels every byte is 128
        {rmUniform784, 255, FillGrey, 128}, {rmUniform666, 0 * 36 + 1 * 6 + 5, {0, 51, 255}, 0},
        {rmUniform666, 215, White, 0},      {rmUniform666, 216, FillGrey, 128},
        {rmTripel, 10, {40, 0, 0}, 0},      {rmTripel, 63, {252, 0, 0}, 0},
        {rmTripel, 64 + 10, {0, 40, 0}, 0}, {rmTripel, 128 + 10, {0, 0, 40}, 0},
        {rmTripel, 192, Black, 0},          {rmTripel, 255, Black, 0},
        {rmGrayscale, 0, Black, 0},         {rmGrayscale, 77, {77, 77, 77}, 0},
        {rmGrayscale, 255, White, 0},
    };
    for (const auto& c : cases) {
        const Dib dib = Reduce(TopDown(1, {Black}), c.method);
        EXPECT_EQ(dib.Colour(c.entry), c.colour) << "method " << int(c.method) << " entry " << c.entry;
        EXPECT_EQ(dib.Reserved(c.entry), c.reserved) << "method " << int(c.method) << " entry " << c.entry;
    }
}

TEST(FixedPalettes, MapEachPixelToItsLevelsLowerLevelOnATie) {
    const struct {
        TReductionMethod method;
        TRGB colour;
        int index;
    } cases[] = {
        // 64 is as near to 43 as to 85, 18 to 0 as to 36; 42 is nearer to 0 than to 85.
        {rmUniform784, {64, 18, 42}, 1 * 32 + 0 * 4 + 0},
        {rmUniform784, {22, 55, 43}, 1 * 32 + 2 * 4 + 1},
        {rmUniform784, {149, 237, 128}, 3 * 32 + 6 * 4 + 2},
        {rmUniform784, White, 223},
        {rmUniform666, {25, 26, 255}, 0 * 36 + 1 * 6 + 5},
        {rmUniform666, {153, 178, 127}, 3 * 36 + 3 * 6 + 2},
        {rmGrayscale, {100, 50, 200}, (77 * 100 + 150 * 50 + 29 * 200) >> 8},
        {rmGrayscale, White, 255},
        {rmGrayscale, {0, 0, 8}, 0},
        {rmTripel, {201, 100, 40}, 50},  // the first pixel keeps its red
    };
    for (const auto& c : cases) {
        const Dib dib = Reduce(TopDown(1, {c.colour}), c.method);
        EXPECT_EQ(dib.Index(0, 0), c.index) << "method " << int(c.method) << " " << testing::PrintToString(c.colour);
    }
}

TEST(Tripel, PicksTheChannelByRowAndColumnInMemoryOrder) {
    const Dib dib = Reduce(TopDown(4, std::vector<TRGB>(8, {200, 100, 40})), rmTripel);
    // Red 200 -> 50, green 100 -> 25 + 64, blue 40 -> 10 + 128; the bottom row is row 0.
    EXPECT_EQ(dib.Indices(), (std::vector<int>{50, 89, 138, 50, 89, 138, 50, 89}));
}

// A bitmap already in the target format keeps its pixels and palette, padded with grey to the
// full table; only the grey method reduces it anyway.
TEST(ReduceToDIBStream, PassesAPaletteBitmapThroughUnlessGrayscale) {
    const TPalette three = {{255, 0, 0, 0}, {0, 255, 0, 0}, {0, 0, 255, 7}};
    for (TPixelFormat format : {pf8bit, pf4bit, pf1bit}) {
        const int entries = 1 << BitsPerPixel(format);
        TBitmap b(5, 2, format);
        b.SetPalette(format == pf1bit ? TPalette(three.begin(), three.begin() + 2) : three);
        for (int x = 0; x < 5; ++x) {
            SetIndex(b, x, 0, x % 2);
            SetIndex(b, x, 1, format == pf1bit ? 1 : 2);
        }
        for (TReductionMethod method : {rmPopularity, rmMedianCut, rmTripel}) {
            SCOPED_TRACE("format " + std::to_string(int(format)) + " method " + std::to_string(int(method)));
            const Dib dib = Reduce(b, method, format);
            EXPECT_EQ(dib.Bits(), BitsPerPixel(format));
            if (dib.Bits() != BitsPerPixel(format)) continue;
            EXPECT_EQ(dib.ColoursUsed(), 0u);
            for (int i = 0; i < entries; ++i) {
                const bool own = i < static_cast<int>(b.Palette().size());
                const TPaletteEntry e = own ? b.Palette()[i] : TPaletteEntry{};
                const TRGB want = own ? TRGB{e.peRed, e.peGreen, e.peBlue} : FillGrey;
                EXPECT_EQ(dib.Colour(i), want) << "entry " << i;
                EXPECT_EQ(dib.Reserved(i), 0) << "entry " << i;
            }
            const int top = format == pf1bit ? 1 : 2;
            EXPECT_EQ(dib.Indices(), (std::vector<int>{top, top, top, top, top, 0, 1, 0, 1, 0}));
        }
    }
    TBitmap b(3, 1, pf8bit);
    b.SetPalette(three);
    for (int x = 0; x < 3; ++x) SetIndex(b, x, 0, x);
    const Dib grey = Reduce(b, rmGrayscale);
    EXPECT_EQ(grey.Indices(), (std::vector<int>{255 * 77 >> 8, 255 * 150 >> 8, 255 * 29 >> 8}));
    EXPECT_EQ(grey.Colour(200), (TRGB{200, 200, 200}));
}

TEST(ReduceToDIBStream, TakesTheNearestStandardColourForOneAndFourBits) {
    const struct {
        TPixelFormat target;
        TRGB colour;
        int index;
    } cases[] = {
        {pf1bit, {200, 200, 200}, 1},
        {pf1bit, {60, 60, 60}, 0},
        {pf4bit, {250, 5, 5}, 9},
        {pf4bit, {190, 190, 190}, 7},
    };
    for (const auto& c : cases) {
        const Dib dib = Reduce(TopDown(1, {c.colour}), rmGrayscale, c.target);
        EXPECT_EQ(dib.Index(0, 0), c.index) << testing::PrintToString(c.colour);
    }
}

// Every source format goes through the same 24-bit picture.
TEST(ReduceToDIBStream, ReadsEverySourceFormatAlike) {
    const std::vector<TRGB> colours = {Black, White, Red, Green, Blue, Yellow, Yellow, Red, Black, White};
    const TBitmap source = TopDown(5, colours);
    const Bytes want = Reduce(source, rmGrayscale).bytes;
    for (TPixelFormat format : {pf4bit, pf8bit, pf15bit, pf16bit, pf32bit, pfDevice}) {
        TBitmap b = source;
        b.SetPixelFormat(format);
        if (format == pfDevice)  // a grab may carry anything in the filler byte
            for (int y = 0; y < b.Height(); ++y)
                for (int x = 0; x < b.Width(); ++x) b.ScanLine(y)[4 * x + 3] = 0xAB;
        EXPECT_EQ(Reduce(b, rmGrayscale).bytes, want) << "format " << int(format);
    }
    const TBitmap mono = TopDown(3, {Black, White, White});
    TBitmap oneBit = mono;
    oneBit.SetPixelFormat(pf1bit);
    EXPECT_EQ(Reduce(oneBit, rmPopularity).bytes, Reduce(mono, rmPopularity).bytes);
}

TEST(ReduceToDIBStream, RefusesWhatItCannotReduce) {
    const TBitmap picture = TopDown(1, {Red});
    ExpectError<EInvalidGraphic>([] { ReduceToDIBStream(TBitmap(), pf8bit, rmPopularity); },
                                 "Bitmap image is not valid");
    ExpectError<EInvalidGraphic>([] { ReduceToDIBStream(TBitmap(5, 0), pf8bit, rmPopularity); },
                                 "Bitmap image is not valid");
    for (TPixelFormat target : {pfDevice, pf15bit, pf16bit, pf24bit, pf32bit, pfCustom})
        ExpectError<EInvalidGraphicOperation>([&] { ReduceToDIBStream(picture, target, rmPopularity); },
                                              "Функция не реализована");
    ExpectError<EInvalidGraphicOperation>([&] { ReduceToDIBStream(picture, pf8bit, static_cast<TReductionMethod>(6)); },
                                          "Функция не реализована");
    // 8 bits of 65536 x 65537 pixels do not fit the 32-bit sizes of a BMP header. The 1-bit
    // source is never touched, so its pages are never really allocated.
    const TBitmap huge(65536, 65537, pf1bit);
    ExpectError<EInvalidGraphicOperation>([&] { ReduceToDIBStream(huge, pf8bit, rmPopularity); }, SBmpTooLarge);
}
