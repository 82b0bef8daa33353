// SPDX-License-Identifier: MIT
// Readers take what their headers say the picture needs and no more, and a pixel budget bounds
// what a quick look at a file may cost.

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "base/exceptions.h"
#include "base/picture_registry.h"
#include "codecs/codec_formats.h"
#include "codecs/save_picture.h"
#include "test_support.h"

using namespace vistrel;

namespace {

// A file's bytes followed by gigabytes of zeros it only claims, as a sparse file or a device
// would; counts what the reader takes.
class TClaimingStream : public TStream {
public:
    TClaimingStream(std::vector<std::uint8_t> bytes, std::uint64_t size) : bytes_(std::move(bytes)), size_(size) {}

    // Hands out the real bytes first and then zeros up to the claimed size, and adds every byte
    // handed out to taken_, so a reader that keeps reading is counted in full.
    std::size_t Read(void* buffer, std::size_t count) override {
        const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(count, Remaining()));
        auto* out = static_cast<std::uint8_t*>(buffer);
        for (std::size_t i = 0; i < n; ++i)
            out[i] = position_ + i < bytes_.size() ? bytes_[static_cast<std::size_t>(position_ + i)] : 0;
        position_ += n;
        taken_ += n;
        return n;
    }
    // The stream only serves reads; any write fails.
    void Write(const void*, std::size_t) override { throw EWriteError(); }
    std::uint64_t Size() const override { return size_; }
    std::uint64_t Position() const override { return position_; }
    void SetPosition(std::uint64_t position) override { position_ = position; }

    std::uint64_t Taken() const { return taken_; }

private:
    std::vector<std::uint8_t> bytes_;
    std::uint64_t size_;
    std::uint64_t position_ = 0;
    std::uint64_t taken_ = 0;
};

// 2 << 30 bytes, 2 GiB.
constexpr std::uint64_t TwoGigabytes = std::uint64_t{2} << 30;
// What a reader may take beyond the file's own bytes: one buffer of the JPEG source.
constexpr std::uint64_t ReadAhead = 64 * 1024;

TBitmap Stripes(int width, int height) {
    TBitmap b(width, height, pf24bit);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            std::uint8_t* p = b.ScanLine(y) + 3 * x;
            // Red and green stripes of different periods, 7 across and 5 down, so any misplaced
            // row or column shows.
            p[0] = x % 7 < 3 ? 255 : 0;
            p[1] = y % 5 < 2 ? 255 : 0;
            p[2] = 0;
        }
    return b;
}

std::vector<std::uint8_t> Saved(const TBitmap& picture, TSaveType type) {
    TempDir dir;
    const std::string name = dir.File("picture." + SaveExtension(type));
    TBitmap copy = picture;
    SavePicture(copy, type, name, TSaveSettings{});
    return ReadFile(name);
}

TBitmap Loaded(TStream& stream, TSaveType type) {
    // Picks the graphic class from the save type's extension, so all readers go through one path.
    std::unique_ptr<TGraphic> graphic = FindFileFormat(SaveExtension(type))->Create();
    graphic->LoadFromStream(stream);
    TBitmap bitmap;
    graphic->AssignTo(bitmap);
    return bitmap;
}

std::string TypeName(const testing::TestParamInfo<TSaveType>& info) { return SaveExtension(info.param); }

const auto EveryType = testing::Values(stBMP, stGIF, stJPEG, stPCX, stTGA, stPNG);

class BoundedRead : public testing::TestWithParam<TSaveType> {
protected:
    TCodecFormats formats;
};

TEST_P(BoundedRead, AFileThatClaimsGigabytesIsReadOnlyAsFarAsItsPicture) {
    const std::vector<std::uint8_t> bytes = Saved(Stripes(64, 48), GetParam());
    TMemoryStream whole(bytes);
    const TBitmap want = Loaded(whole, GetParam());
    TClaimingStream claiming(bytes, TwoGigabytes);
    EXPECT_TRUE(SamePixels(Loaded(claiming, GetParam()), want));
    // The reader may take the file plus one read-ahead buffer, not the gigabytes of zeros the
    // stream claims.
    EXPECT_LE(claiming.Taken(), bytes.size() + ReadAhead) << "of a file of " << bytes.size() << " bytes";
}

INSTANTIATE_TEST_SUITE_P(Types, BoundedRead, EveryType, TypeName);

class PixelBudget : public testing::TestWithParam<TSaveType> {
protected:
    TCodecFormats formats;
};

TEST_P(PixelBudget, APictureOverTheBudgetIsRefusedWithItsSize) {
    TMemoryStream stream(Saved(Stripes(64, 48), GetParam()));
    // 48 pixels, far under the 64 x 48 = 3072 of the picture. The budget records the picture's
    // size even when it refuses it.
    TPixelBudget budget(8 * 6);
    if (GetParam() == stJPEG) {
        // libjpeg decodes at an eighth of the size instead: 8 x 6.
        const TBitmap reduced = Loaded(stream, GetParam());
        EXPECT_EQ(reduced.Width(), 8);
        EXPECT_EQ(reduced.Height(), 6);
    } else {
        EXPECT_THROW(Loaded(stream, GetParam()), EOverPixelBudget);
    }
    EXPECT_EQ(budget.PictureWidth(), 64);
    EXPECT_EQ(budget.PictureHeight(), 48);
}

TEST_P(PixelBudget, APictureWithinTheBudgetLoadsWhole) {
    TMemoryStream stream(Saved(Stripes(64, 48), GetParam()));
    const TPixelBudget budget(64 * 48);
    const TBitmap loaded = Loaded(stream, GetParam());
    EXPECT_EQ(loaded.Width(), 64);
    EXPECT_EQ(loaded.Height(), 48);
}

INSTANTIATE_TEST_SUITE_P(Types, PixelBudget, EveryType, TypeName);

TEST(PixelBudget, JpegTakesTheLeastReductionThatFits) {
    const TCodecFormats formats;
    const std::vector<std::uint8_t> bytes = Saved(Stripes(64, 48), stJPEG);
    // libjpeg reduces by 1/1, 1/2, 1/4 or 1/8. A budget of 3072 gives the full 64; 768 fits the
    // half, 32 x 24; 767 misses the half by one pixel, so it falls to the quarter, 16 x 12 = 192,
    // as 192 itself does.
    for (const auto& [pixels, width] : {std::pair{64 * 48, 64}, {32 * 24, 32}, {32 * 24 - 1, 16}, {16 * 12, 16}}) {
        TMemoryStream stream(bytes);
        const TPixelBudget budget(pixels);
        EXPECT_EQ(Loaded(stream, stJPEG).Width(), width) << "budget " << pixels;
    }
}

long PeakKilobytes() {
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// The file of the report: a 640 x 480 BMP followed by a hole of 2 GB.
TEST(BoundedRead, ASparseFileWithASmallHeaderTakesLittleMemory) {
    TempDir dir;
    const std::string name = dir.File("sparse.bmp");
    const std::vector<std::uint8_t> bytes = Saved(Stripes(640, 480), stBMP);
    {
        std::ofstream out(name, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    // Extends the file to 2 GiB without writing data, which leaves a hole after the BMP.
    ASSERT_EQ(::truncate(name.c_str(), static_cast<off_t>(TwoGigabytes)), 0);
    const long before = PeakKilobytes();
    TBitmap loaded;
    LoadPicture(name)->AssignTo(loaded);
    EXPECT_EQ(loaded.Width(), 640);
    EXPECT_EQ(loaded.Height(), 480);
    // 64 MiB: plenty for a 640 x 480 picture, but a small fraction of what reading the claimed 2
    // GiB would need.
    constexpr long MostKilobytes = 64 * 1024;
    EXPECT_LT(PeakKilobytes() - before, MostKilobytes);
}

}  // namespace
