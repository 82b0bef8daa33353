// SPDX-License-Identifier: MIT
// The save dispatch without its dialog: what the settings choose reaches the encoders.

#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>

#include <string>
#include <vector>

#include "base/bitmap.h"
#include "base/exceptions.h"
#include "base/picture_registry.h"
#include "codecs/codec_formats.h"
#include "codecs/gif/gif_image.h"
#include "codecs/gif/gif_reduce.h"
#include "codecs/save_picture.h"
#include "test_support.h"

using namespace vistrel;

namespace {

// More colours than any method keeps, so that every method makes a palette of its own.
TBitmap Gradient() {
    TBitmap b(40, 30, pf24bit);
    for (int y = 0; y < b.Height(); ++y)
        for (int x = 0; x < b.Width(); ++x) {
            std::uint8_t* p = b.ScanLine(y) + 3 * x;
            p[0] = static_cast<std::uint8_t>(6 * x);
            p[1] = static_cast<std::uint8_t>(8 * y);
            p[2] = static_cast<std::uint8_t>(3 * (x + y));
        }
    return b;
}

std::vector<TRGB> GlobalColours(const std::string& fileName) {
    TGIFImage gif;
    gif.LoadFromFile(fileName);
    const TGIFColorTable& table = gif.Data()->ColorTable;
    return {table.Colors.begin(), table.Colors.begin() + table.Count};
}

// The palette of the method's reduction, blue, green, red, reserved from offset 54.
std::vector<TRGB> ReducedColours(TReductionMethod method) {
    const auto dib = ReduceToDIBStream(Gradient(), pf8bit, method);
    std::vector<TRGB> colours;
    for (int i = 0; i < 256; ++i) {
        const std::uint8_t* entry = dib->Memory() + 54 + 4 * i;
        colours.push_back({entry[2], entry[1], entry[0]});
    }
    return colours;
}

std::string MethodName(const testing::TestParamInfo<TReductionMethod>& info) {
    static const char* const names[] = {"Popularity", "MedianCut", "Uniform784", "Uniform666", "Tripel", "Grayscale"};
    return names[info.param];
}

class SaveGifReduction : public testing::TestWithParam<TReductionMethod> {};

TEST_P(SaveGifReduction, TheSettingsMethodReducesTheColoursOfThatSaveOnly) {
    TempDir folder;
    TSaveSettings settings;
    settings.GifReduction = GetParam();
    TBitmap picture = Gradient();
    SavePicture(picture, stGIF, folder.File("a.gif"), settings);
    EXPECT_EQ(GlobalColours(folder.File("a.gif")), ReducedColours(GetParam()));
    EXPECT_EQ(DefaultReductionMethod, rmPopularity);
}

INSTANTIATE_TEST_SUITE_P(EveryMethod, SaveGifReduction,
                         testing::Values(rmPopularity, rmMedianCut, rmUniform784, rmUniform666, rmTripel, rmGrayscale),
                         MethodName);

TEST(SaveGif, AFailedSaveLeavesTheDefaultMethodAsItWas) {
    TempDir folder;
    TSaveSettings settings;
    settings.GifReduction = rmTripel;
    TBitmap picture = Gradient();
    EXPECT_THROW(SavePicture(picture, stGIF, folder.File("missing/a.gif"), settings), EFileError);
    EXPECT_EQ(DefaultReductionMethod, rmPopularity);
}

// FNV-1a over a file: a change of any byte changes it.
std::uint64_t Fingerprint(const std::vector<std::uint8_t>& bytes) {
    std::uint64_t hash = 0xcbf29ce484222325;
    for (std::uint8_t b : bytes) hash = (hash ^ b) * 0x100000001b3;
    return hash;
}

// Pictures of every depth the GIF writer meets, at widths whose rows need padding.
TBitmap PinnedPicture(TPixelFormat format, int width, int height) {
    TBitmap b(width, height, pf24bit);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            std::uint8_t* p = b.ScanLine(y) + 3 * x;
            p[0] = static_cast<std::uint8_t>(7 * x + y);
            p[1] = static_cast<std::uint8_t>(5 * y);
            p[2] = static_cast<std::uint8_t>(x * y);
        }
    b.SetPixelFormat(format);
    return b;
}

struct PinnedGif {
    const char* name;
    TPixelFormat format;
    int width;
    int height;
    TReductionMethod method;
    std::uint64_t fingerprint;
};

class GifBytes : public testing::TestWithParam<PinnedGif> {};

// The bytes the GIF save wrote before its reduction handed the rows over directly.
TEST_P(GifBytes, StayAsTheyWere) {
    const PinnedGif& pin = GetParam();
    TempDir folder;
    TSaveSettings settings;
    settings.GifReduction = pin.method;
    TBitmap picture = PinnedPicture(pin.format, pin.width, pin.height);
    SavePicture(picture, stGIF, folder.File("a.gif"), settings);
    const std::vector<std::uint8_t> bytes = ReadFile(folder.File("a.gif"));
    EXPECT_EQ(Fingerprint(bytes), pin.fingerprint)
        << std::hex << Fingerprint(bytes) << ", " << bytes.size() << " bytes";
}

INSTANTIATE_TEST_SUITE_P(Pictures, GifBytes,
                         testing::Values(PinnedGif{"Colour24", pf24bit, 37, 23, rmPopularity, 0xa30f64cb6edb7f46},
                                         PinnedGif{"Colour32", pf32bit, 61, 45, rmPopularity, 0x610c55570d56a134},
                                         PinnedGif{"ManyColours", pf24bit, 203, 151, rmPopularity, 0x428c46a9b9e7125},
                                         PinnedGif{"MedianCut", pf24bit, 37, 23, rmMedianCut, 0x91c5dbfb491dd2b7},
                                         PinnedGif{"Uniform784", pf24bit, 37, 23, rmUniform784, 0xa927ea1eddfcab04},
                                         PinnedGif{"Uniform666", pf24bit, 37, 23, rmUniform666, 0xc2e794b4edce1418},
                                         PinnedGif{"Tripel", pf24bit, 37, 23, rmTripel, 0xfb8cd43463ca96ce},
                                         PinnedGif{"Grayscale", pf24bit, 37, 23, rmGrayscale, 0x644a0f25d820f27c},
                                         PinnedGif{"Palette8", pf8bit, 37, 23, rmPopularity, 0xa2f8c6891f805983},
                                         PinnedGif{"Palette4", pf4bit, 37, 23, rmPopularity, 0xa4e0bd647276e2f5},
                                         PinnedGif{"Palette1", pf1bit, 37, 23, rmPopularity, 0xf30b09089828cbd5},
                                         PinnedGif{"Sixteen", pf16bit, 33, 9, rmPopularity, 0xfb94850d9bf82a9b}),
                         [](const auto& info) { return std::string(info.param.name); });

// Noise, which no encoder packs small: every type's file is far larger than the write allows below.
TBitmap Noise(int width, int height) {
    TBitmap b(width, height, pf24bit);
    std::uint32_t state = 7;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < 3 * width; ++x)
            b.ScanLine(y)[x] = static_cast<std::uint8_t>((state = state * 69069 + 1) >> 24);
    return b;
}

class SaveFailingHalfWay : public testing::TestWithParam<TSaveType> {};

// The encoders write straight into the temporary file; a write that fails in the middle of it (at
// a file-size limit, as on a full disk) must keep the earlier file byte for byte and leave no
// temporary file, and say why.
TEST_P(SaveFailingHalfWay, KeepsTheEarlierFileAndLeavesNothing) {
    constexpr long Limit = 100'000;
    TempDir folder;
    const std::string name = folder.File("picture." + SaveExtension(GetParam()));
    TBitmap earlier = Gradient();
    SavePicture(earlier, GetParam(), name, TSaveSettings{});
    const std::vector<std::uint8_t> earlierBytes = ReadFile(name);
    TBitmap picture = Noise(600, 400);
    EXPECT_TRUE(FailsAtFileSizeLimit(Limit, name, [&] { SavePicture(picture, GetParam(), name, TSaveSettings{}); }));
    EXPECT_EQ(ReadFile(name), earlierBytes);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.Path()), {}), 1) << "a temporary file left";
}

INSTANTIATE_TEST_SUITE_P(EveryType, SaveFailingHalfWay, testing::Values(stBMP, stGIF, stJPEG, stPCX, stTGA, stPNG),
                         [](const auto& info) { return SaveExtension(info.param); });

class LoadedPicture : public testing::TestWithParam<TSaveType> {};

// A caller done with the graphic it loaded takes the picture over: the bitmap a copy would give.
TEST_P(LoadedPicture, HandedOverIsTheBitmapACopyGives) {
    const TCodecFormats formats;
    TempDir folder;
    const std::string name = folder.File("picture." + SaveExtension(GetParam()));
    TBitmap picture = Gradient();
    SavePicture(picture, GetParam(), name, TSaveSettings{});
    TBitmap copied, taken;
    LoadPicture(name)->AssignTo(copied);
    LoadPicture(name)->MoveTo(taken);
    EXPECT_EQ(taken.PixelFormat(), copied.PixelFormat());
    EXPECT_EQ(taken.Palette(), copied.Palette());
    EXPECT_TRUE(SamePixels(taken, copied));
}

INSTANTIATE_TEST_SUITE_P(EveryType, LoadedPicture, testing::Values(stBMP, stGIF, stJPEG, stPCX, stTGA, stPNG),
                         [](const auto& info) { return SaveExtension(info.param); });

struct TypeOfName {
    const char* fileName;
    int type;
};

class SaveTypeOfName : public ::testing::TestWithParam<TypeOfName> {};

TEST_P(SaveTypeOfName, TheExtensionNamesTheType) {
    EXPECT_EQ(SaveTypeOfFileName(GetParam().fileName), GetParam().type) << GetParam().fileName;
}

INSTANTIATE_TEST_SUITE_P(Names, SaveTypeOfName,
                         ::testing::Values(TypeOfName{"a.bmp", stBMP}, TypeOfName{"/tmp/x.y/shot.gif", stGIF},
                                           TypeOfName{"shot.jpg", stJPEG}, TypeOfName{"shot.JPEG", stJPEG},
                                           TypeOfName{"a.b.Pcx", stPCX}, TypeOfName{"shot.tga", stTGA},
                                           TypeOfName{"Shot.PNG", stPNG}, TypeOfName{"shot.tiff", 0},
                                           TypeOfName{"shot", 0}, TypeOfName{"shot.", 0},
                                           TypeOfName{"/tmp/pictures.bmp/shot", 0}, TypeOfName{"shot.bmp.txt", 0}));

// The save dialog's types in the designed words and order: the filter indices count from 1.
TEST(SaveFilter, IsTheDesignedText) {
    EXPECT_EQ(SaveFilter(),
              "BMP Image File (*.bmp)|*.bmp|GIF Image File (*.gif)|*.gif|JPEG Image File (*.jpg)|*.jpg|"
              "PCX Image File (*.pcx)|*.pcx|TGA Image File (*.tga)|*.tga|PNG (*.png)|*.png");
    EXPECT_EQ(SaveFilter([](const char* pair) { return std::string("<") + pair + ">"; }).substr(0, 31),
              "<BMP Image File (*.bmp)|*.bmp>|");
}

// Every extension of a format, in any case, names its type and is read by its reader.
TEST(FormatTable, EveryExtensionIsKnownEverywhere) {
    const TCodecFormats formats;
    for (const TPictureFormat& format : PictureFormats())
        for (std::string extension : format.Extensions) {
            EXPECT_EQ(SaveTypeOfFileName("shot." + extension), format.Type) << extension;
            for (char& c : extension) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
            EXPECT_EQ(SaveTypeOfFileName("shot." + extension), format.Type) << extension;
            EXPECT_NE(FindFileFormat(extension), nullptr) << extension;
        }
    EXPECT_EQ(FindPictureFormat(0), nullptr);
    EXPECT_EQ(FindPictureFormat(stPNG + 1), nullptr);
}

}  // namespace
