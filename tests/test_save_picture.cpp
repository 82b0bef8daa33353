// The save dispatch without its dialog: what the settings choose reaches the encoders.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/bitmap.h"
#include "base/exceptions.h"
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

}  // namespace
