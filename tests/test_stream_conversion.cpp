// SPDX-License-Identifier: MIT
// The converter's copies that need no whole picture write the bytes that the whole picture's save
// writes, and leave every other input to it untouched.
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <string>
#include <tuple>
#include <vector>

#include "base/bitmap.h"
#include "base/picture_registry.h"
#include "codecs/save_picture.h"
#include "test_bytes.h"
#include "test_support.h"
#include "tools/stream_conversion.h"

using namespace vistrel;
using Bytes = std::vector<std::uint8_t>;

namespace {

// An uncompressed BMP file with pixels that differ everywhere and padding bytes that are not
// zero, which no output may carry over.
Bytes BmpFile(int width, int height, int bits, bool topDown) {
    const std::uint32_t stride = (static_cast<std::uint32_t>(width) * bits + 31) / 32 * 4;
    Bytes b = {'B', 'M'};
    AppendLE32(b, 54 + stride * height);
    AppendLE32(b, 0);
    AppendLE32(b, bits <= 8 ? 54 + 4 * (1u << bits) : 54);
    AppendLE32(b, 40);
    AppendLE32(b, static_cast<std::uint32_t>(width));
    AppendLE32(b, static_cast<std::uint32_t>(topDown ? -height : height));
    AppendLE16(b, 1);
    AppendLE16(b, static_cast<std::uint32_t>(bits));
    for (int i = 0; i < 6; ++i) AppendLE32(b, 0);
    if (bits <= 8) b.insert(b.end(), 4 * (std::size_t{1} << bits), 0x40);
    for (std::uint32_t i = 0; i < stride * height; ++i) b.push_back(static_cast<std::uint8_t>(i * 7 + 3));
    return b;
}

void Write(const std::string& name, const Bytes& bytes) {
    std::ofstream(name, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

// What the converter writes through the whole picture.
Bytes Whole(const std::string& input, TSaveType type, const std::string& output) {
    TBitmap bitmap;
    LoadPicture(input)->MoveTo(bitmap);
    SavePicture(bitmap, type, output, TSaveSettings{});
    return ReadFile(output);
}

}  // namespace

TEST(StreamConversion, WritesTheBytesOfTheWholePicturesSave) {
    TempDir dir;
    const std::string input = dir.File("in.bmp");
    struct Size {
        int width, height;
    };
    // Every row padding, one row, bands of several rows and a row longer than a band.
    const Size sizes[] = {{1, 1}, {2, 3}, {3, 5}, {4, 2}, {5, 7}, {113, 157}, {163, 109}, {1, 900}, {90000, 2}};
    for (const Size size : sizes) {
        for (const bool topDown : {false, true}) {
            SCOPED_TRACE(testing::Message() << size.width << "x" << size.height << (topDown ? " top down" : ""));
            Write(input, BmpFile(size.width, size.height, 24, topDown));
            for (const auto& [target, type, name] : {std::tuple{TStreamTarget::Bmp24, stBMP, "out.bmp"},
                                                     std::tuple{TStreamTarget::Tga24, stTGA, "out.tga"},
                                                     std::tuple{TStreamTarget::Pcx24, stPCX, "out.pcx"}}) {
                if (type != stBMP && size.width > 21845) continue;
                SCOPED_TRACE(name);
                ASSERT_TRUE(StreamConversion(input, dir.File(name), target));
                EXPECT_EQ(ReadFile(dir.File(name)), Whole(input, type, dir.File(std::string("whole-") + name)));
            }
        }
    }
}

TEST(StreamConversion, LeavesOtherInputsToTheWholePicture) {
    TempDir dir;
    const Bytes plain = BmpFile(4, 4, 24, false);
    Bytes rle = plain;
    rle[30] = 1;  // BI_RLE8, which 24 bits cannot have
    struct Case {
        const char* what;
        std::string name;
        Bytes file;
    } cases[] = {
        {"8 bits", "eight.bmp", BmpFile(4, 4, 8, false)},
        {"the last row cut short", "short.bmp", Bytes(plain.begin(), plain.end() - 4)},
        {"compressed", "rle.bmp", rle},
        {"a BMP by another name", "plain.pcx", plain},
        {"no BMP at all", "text.bmp", Bytes{'h', 'e', 'l', 'l', 'o'}},
    };
    const Bytes earlier = {'e', 'a', 'r', 'l', 'i', 'e', 'r'};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Write(dir.File(c.name), c.file);
        Write(dir.File("out.bmp"), earlier);
        EXPECT_FALSE(StreamConversion(dir.File(c.name), dir.File("out.bmp"), TStreamTarget::Bmp24));
        EXPECT_EQ(ReadFile(dir.File("out.bmp")), earlier);
    }
    EXPECT_FALSE(StreamConversion(dir.File("missing.bmp"), dir.File("out.tga"), TStreamTarget::Tga24));
    // Sizes the writers refuse, each with its own message.
    Write(dir.File("wide.bmp"), BmpFile(21846, 1, 24, false));
    EXPECT_FALSE(StreamConversion(dir.File("wide.bmp"), dir.File("out.bmp"), TStreamTarget::Pcx24));
    Write(dir.File("wider.bmp"), BmpFile(65536, 1, 24, false));
    EXPECT_FALSE(StreamConversion(dir.File("wider.bmp"), dir.File("out.bmp"), TStreamTarget::Tga24));
    EXPECT_EQ(ReadFile(dir.File("out.bmp")), earlier);
}
