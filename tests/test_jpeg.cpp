// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include <jpeglib.h>

#include "base/bitmap.h"
#include "base/exceptions.h"
#include "base/picture_registry.h"
#include "codecs/codec_formats.h"
#include "codecs/jpeg/jpeg_image.h"
#include "test_support.h"

using namespace vistrel;
using Bytes = std::vector<std::uint8_t>;

namespace {

// Second bytes of the JPEG markers these tests build or look for; in a file each marker is 0xFF
// followed by one of these.
constexpr std::uint8_t SOF0 = 0xC0, SOF2 = 0xC2, DHT = 0xC4, SOI = 0xD8, EOI = 0xD9, SOS = 0xDA, DQT = 0xDB,
                       APP0 = 0xE0;

// The writer settings a test asks for; Save uses a default-constructed one when a test gives none.
struct TSettings {
    int quality = JPEGDefaultQuality;
    bool progressive = false;
    bool grayscale = false;
};

// Encodes through TJPEGImage into memory and returns the whole file, so that tests can walk its
// markers byte by byte.
Bytes Save(const TBitmap& bitmap, const TSettings& settings = {}) {
    TJPEGImage image;
    image.SetCompressionQuality(settings.quality);
    image.SetProgressiveEncoding(settings.progressive);
    image.SetGrayscale(settings.grayscale);
    image.Assign(bitmap);
    TMemoryStream stream;
    image.SaveToStream(stream);
    return stream.Bytes();
}

// Any decode failure comes out of LoadFromStream as an exception, which ExpectReadError and the
// cut-file tests depend on.
TBitmap Load(const Bytes& file) {
    TMemoryStream stream(file);
    TJPEGImage image;
    image.LoadFromStream(stream);
    TBitmap bitmap;
    image.AssignTo(bitmap);
    return bitmap;
}

// Smooth ramps of colour, which JPEG keeps well, different in each channel.
TBitmap Picture(int width, int height) {
    TBitmap b(width, height, pf24bit);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            std::uint8_t* p = b.ScanLine(y) + 3 * x;
            // Red ramps across x, green down y and blue along the diagonal, and each modulo keeps
            // the value in 0..255: x = 199 gives red 239, and x = 200 wraps back to 40.
            p[0] = static_cast<std::uint8_t>(40 + x % 200);
            p[1] = static_cast<std::uint8_t>(220 - y % 200);
            p[2] = static_cast<std::uint8_t>(60 + (x + y) / 2 % 190);
        }
    return b;
}

// Integer luma with weights 0.299, 0.587 and 0.114, rounded to nearest by the +500: pure red 255
// gives (76245 + 500) / 1000 = 76.
int Luma(TRGB c) { return (299 * c.Red + 587 * c.Green + 114 * c.Blue + 500) / 1000; }

// Walks want's width and height, so have is expected to be at least that large. In grey mode each
// pixel's luma difference is counted three times, so after the divide by three samples per pixel
// the result is the mean luma error.
double MeanAbsError(const TBitmap& have, const TBitmap& want, bool asGrey = false) {
    double sum = 0;
    for (int y = 0; y < want.Height(); ++y)
        for (int x = 0; x < want.Width(); ++x) {
            const TRGB h = have.Pixel(x, y), w = want.Pixel(x, y);
            if (asGrey)
                sum += 3 * std::abs(Luma(h) - Luma(w));
            else
                sum += std::abs(h.Red - w.Red) + std::abs(h.Green - w.Green) + std::abs(h.Blue - w.Blue);
        }
    return sum / (3.0 * want.Width() * want.Height());
}

// One marker segment of a file, up to the first scan's header.
struct TSegment {
    // The byte after 0xFF, such as DQT or SOS.
    std::uint8_t marker;
    std::size_t start;  // of the marker's 0xFF
    Bytes body;         // after the length field
};

// Starts at 2 to pass SOI, then steps by 2 + length, because the length field counts its own two
// bytes but not the 0xFF and marker. A DQT with a 65-byte body has length 67, so the next segment
// starts 69 bytes on. It stops after SOS, since the entropy-coded data that follows has no length
// field, and also stops when fewer than four bytes remain.
std::vector<TSegment> HeaderSegments(const Bytes& file) {
    std::vector<TSegment> segments;
    for (std::size_t at = 2; at + 4 <= file.size();) {
        // Big-endian length: high byte first.
        const std::size_t length = file[at + 2] << 8 | file[at + 3];
        segments.push_back({file[at + 1], at, Bytes(file.begin() + at + 4, file.begin() + at + 2 + length)});
        if (file[at + 1] == SOS) break;
        at += 2 + length;
    }
    return segments;
}

// Returns the first header segment with that marker. Segments after the first SOS, such as later
// scans' headers, are never seen.
std::optional<TSegment> Find(const Bytes& file, std::uint8_t marker) {
    for (const TSegment& s : HeaderSegments(file))
        if (s.marker == marker) return s;
    return std::nullopt;
}

// Where the first scan's entropy-coded data begins.
std::size_t ScanDataStart(const Bytes& file) {
    // The last segment is the SOS for any file that reaches a scan header, as every file from Save
    // does. Data starts after 0xFF, the marker, the two length bytes and the body.
    const TSegment sos = HeaderSegments(file).back();
    return sos.start + 4 + sos.body.size();
}

// A made-up progressive file that libjpeg reads: a picture of one component (or three at full
// resolution), a DC scan, then `refinements` DC refinement scans of one byte of data each.
Bytes ProgressiveFile(int width, int height, int components, int refinements) {
    Bytes b = {0xFF, SOI};
    // Appends 0xFF, the marker and a big-endian length that counts its own two bytes plus the
    // body.
    const auto segment = [&](std::uint8_t marker, const Bytes& body) {
        b.insert(b.end(), {0xFF, marker, static_cast<std::uint8_t>((body.size() + 2) >> 8),
                           static_cast<std::uint8_t>(body.size() + 2)});
        b.insert(b.end(), body.begin(), body.end());
    };
    Bytes table(65, 1);
    table[0] = 0;  // 8-bit table 0, every step 1
    segment(DQT, table);
    // Precision 8, then height and width big-endian, then the component count. Each component gets
    // id c, sampling 1 x 1 (0x11) and quantisation table 0.
    Bytes sof = {8,
                 static_cast<std::uint8_t>(height >> 8),
                 static_cast<std::uint8_t>(height),
                 static_cast<std::uint8_t>(width >> 8),
                 static_cast<std::uint8_t>(width),
                 static_cast<std::uint8_t>(components)};
    for (int c = 1; c <= components; ++c) sof.insert(sof.end(), {static_cast<std::uint8_t>(c), 0x11, 0});
    segment(SOF2, sof);
    Bytes dht = {0x00, 1};  // DC table 0: one code, of one bit, for "no difference"
    // The other fifteen code-length counts are zero.
    dht.insert(dht.end(), 15, 0);
    // The one symbol, DC category 0, which carries no extra bits.
    dht.push_back(0);
    segment(DHT, dht);
    // The last byte holds Ah 0 and Al 1: the DC values are sent shifted right by one bit, which
    // leaves a bit for refinement scans to add.
    segment(SOS, {1, 1, 0x00, 0, 0, 0x01});  // DC, first pass, component 1 only
    // One byte of entropy data. Each zero bit decodes as the single one-bit code, a zero DC
    // difference.
    b.push_back(0);
    for (int i = 0; i < refinements; ++i) {
        // A DC refinement scan with Ah 1 and Al 0. Each one adds a scan toward JPEGMaxScans.
        segment(SOS, {1, 1, 0x00, 0, 0, 0x10});
        b.push_back(0);
    }
    b.insert(b.end(), {0xFF, EOI});
    return b;
}

// The message must be exactly SJPEGReadError followed by the detail, so every read failure shares
// the same prefix.
void ExpectReadError(const Bytes& file, const std::string& detail) {
    ExpectError<EJPEGError>([&] { Load(file); }, SJPEGReadError + detail);
}

}  // namespace

// ---- Writer ----

struct WriteCase {
    TSettings settings;
    // The frame marker the file must carry: SOF0 for baseline, SOF2 for progressive.
    std::uint8_t sof;
    // 3 for colour, 1 for grey.
    int components;
    // The largest mean absolute error per sample that the decoded picture may have against the
    // source.
    double maxError;  // mean absolute error per sample
};

// gtest finds this by argument-dependent lookup and uses it to name a failing case in its output.
void PrintTo(const WriteCase& c, std::ostream* out) {
    *out << "quality " << c.settings.quality << (c.settings.progressive ? " progressive" : " baseline")
         << (c.settings.grayscale ? " grey" : " colour");
}

class JpegWrite : public ::testing::TestWithParam<WriteCase> {};

TEST_P(JpegWrite, FileHasTheKindAskedForAndDecodesClose) {
    const WriteCase& c = GetParam();
    // Neither 67 nor 45 is a multiple of 8 or 16, so the blocks at the right and bottom edges are
    // partial.
    const TBitmap picture = Picture(67, 45);
    const Bytes file = Save(picture, c.settings);

    ASSERT_GE(file.size(), 4u);
    EXPECT_EQ(file[0], 0xFF);
    EXPECT_EQ(file[1], SOI);
    EXPECT_EQ(file[file.size() - 2], 0xFF);
    EXPECT_EQ(file.back(), EOI);
    const std::vector<TSegment> segments = HeaderSegments(file);
    ASSERT_FALSE(segments.empty());
    EXPECT_EQ(segments.front().marker, APP0) << "a JFIF file";
    // The other frame type must be absent, so a baseline setting cannot yield a progressive file
    // or the other way round.
    EXPECT_FALSE(Find(file, c.sof == SOF0 ? SOF2 : SOF0));
    const std::optional<TSegment> sof = Find(file, c.sof);
    ASSERT_TRUE(sof);
    // The frame body is the precision byte, then height, then width. Using 45 and 67 checks that
    // height comes first.
    EXPECT_EQ(sof->body[1] << 8 | sof->body[2], 45);
    EXPECT_EQ(sof->body[3] << 8 | sof->body[4], 67);
    EXPECT_EQ(sof->body[5], c.components);

    TMemoryStream stream(file);
    TJPEGImage image;
    image.LoadFromStream(stream);
    EXPECT_EQ(image.ProgressiveEncoding(), c.settings.progressive);
    EXPECT_EQ(image.Grayscale(), c.settings.grayscale);
    TBitmap decoded;
    image.AssignTo(decoded);
    ASSERT_EQ(decoded.Width(), 67);
    ASSERT_EQ(decoded.Height(), 45);
    EXPECT_EQ(decoded.PixelFormat(), pf24bit);
    // Grey files are compared by luma, since their colour is gone.
    EXPECT_LE(MeanAbsError(decoded, picture, c.settings.grayscale), c.maxError);
    // A grey file decodes into 24-bit pixels whose three channels are equal.
    if (c.settings.grayscale) {
        const TRGB p = decoded.Pixel(30, 20);
        EXPECT_EQ(p.Red, p.Green);
        EXPECT_EQ(p.Green, p.Blue);
    }
}

// Quality 1 is allowed a mean error of 60, because its coarse steps smear the ramps.
INSTANTIATE_TEST_SUITE_P(
    Jpeg, JpegWrite,
    ::testing::Values(WriteCase{{75, false, false}, SOF0, 3, 4.0}, WriteCase{{100, false, false}, SOF0, 3, 1.5},
                      WriteCase{{1, false, false}, SOF0, 3, 60.0}, WriteCase{{75, true, false}, SOF2, 3, 4.0},
                      WriteCase{{75, false, true}, SOF0, 1, 3.0}, WriteCase{{100, true, true}, SOF2, 1, 1.0}));

TEST(JpegWriter, QualityChoosesTheTablesWithinBaselineLimits) {
    const TBitmap picture = Picture(64, 64);
    std::vector<std::size_t> sizes;
    for (const int quality : {1, 75, 100}) {
        SCOPED_TRACE(quality);
        const Bytes file = Save(picture, {quality, false, false});
        sizes.push_back(file.size());
        const std::optional<TSegment> dqt = Find(file, DQT);
        // A DQT segment may hold more than one table; only the first is examined. The high nibble
        // of body[0] is the precision and the low nibble the table id, and the next 64 bytes are
        // the steps.
        if (!dqt || dqt->body.size() < 65u) {
            ADD_FAILURE() << "no full quantisation table";
            continue;
        }
        EXPECT_EQ(dqt->body[0] >> 4, 0) << "8-bit tables, as a baseline file must have";
        // Smallest and largest step of that first table.
        const auto [low, high] = std::minmax_element(dqt->body.begin() + 1, dqt->body.begin() + 65);
        if (quality == 100) {
            EXPECT_EQ(*high, 1);
        }
        if (quality == 1) {
            EXPECT_EQ(*low, 255) << "quality 1 asks for steps above 255, held at 255";
        }
    }
    // The file must grow with quality as the steps shrink: quality 1 is smaller than 75, and 75
    // smaller than 100.
    EXPECT_LT(sizes[0], sizes[1]);
    EXPECT_LT(sizes[1], sizes[2]);
}

TEST(JpegWriter, BitmapBytesAreTakenAsBlueGreenRed) {
    for (const TRGB colour : {TRGB{255, 0, 0}, TRGB{0, 255, 0}, TRGB{0, 0, 255}, TRGB{255, 200, 0}}) {
        SCOPED_TRACE(::testing::PrintToString(colour));
        // Quality 100 keeps a solid colour within 2 of its value. Pure red and pure blue would
        // come out exchanged if the bytes were read in the wrong order.
        const TBitmap decoded = Load(Save(SolidBitmap(16, 16, colour), {100, false, false}));
        const TRGB have = decoded.Pixel(8, 8);
        EXPECT_NEAR(have.Red, colour.Red, 2);
        EXPECT_NEAR(have.Green, colour.Green, 2);
        EXPECT_NEAR(have.Blue, colour.Blue, 2);
    }
}

TEST(JpegWriter, EverySizeRoundTrips) {
    // Sizes on either side of the 8- and 16-pixel block edges, and sides of a single pixel.
    const std::pair<int, int> sizes[] = {{1, 1},  {2, 1},   {1, 9},     {7, 5},    {15, 16},
                                         {17, 3}, {31, 33}, {113, 157}, {163, 109}};
    for (const auto& [width, height] : sizes)
        for (const bool progressive : {false, true}) {
            SCOPED_TRACE(std::to_string(width) + "x" + std::to_string(height) + (progressive ? " progressive" : ""));
            const TBitmap picture = Picture(width, height);
            const TBitmap decoded = Load(Save(picture, {100, progressive, false}));
            EXPECT_EQ(decoded.Width(), width);
            EXPECT_EQ(decoded.Height(), height);
            // The error check runs only at the right size, so MeanAbsError never reads outside the
            // decoded bitmap.
            if (decoded.Width() == width && decoded.Height() == height) {
                EXPECT_LE(MeanAbsError(decoded, picture), 2.0);
            }
        }
}

TEST(JpegWriter, PaletteBitmapIsCopiedAtTwentyFourBits) {
    TBitmap indexed(8, 8, pf8bit);
    indexed.SetPalette({{0, 0, 0, 0}, {200, 30, 60, 0}});
    // Every pixel is index 1, the second palette entry.
    for (int y = 0; y < 8; ++y) std::fill_n(indexed.ScanLine(y), 8, std::uint8_t{1});
    TJPEGImage image;
    image.Assign(indexed);
    EXPECT_EQ(indexed.PixelFormat(), pf8bit) << "the caller's bitmap stays as it was";
    TBitmap copy;
    image.AssignTo(copy);
    EXPECT_EQ(copy.PixelFormat(), pf24bit);
    // Assign expands the palette into 24-bit pixels without converting the caller's bitmap.
    EXPECT_EQ(copy.Pixel(3, 3), (TRGB{200, 30, 60}));
}

// A 32-bit picture, such as a grab, is compressed from its own rows: the file must be the one its
// 24-bit copy makes, whatever the filler bytes hold.
TEST(JpegWriter, ThirtyTwoBitPicturesMakeTheFileOfTheirTwentyFourBitCopy) {
    const TBitmap picture = Picture(37, 29);
    TBitmap grab = picture;
    // Here pfDevice rows hold four bytes per pixel, and the fourth is filler.
    grab.SetPixelFormat(pfDevice);
    for (int y = 0; y < grab.Height(); ++y)
        for (int x = 0; x < grab.Width(); ++x) grab.ScanLine(y)[4 * x + 3] = static_cast<std::uint8_t>(x * 37 + y);
    for (const TSettings settings :
         {TSettings{75, false, false}, TSettings{90, true, false}, TSettings{75, false, true}}) {
        SCOPED_TRACE(std::to_string(settings.quality) + (settings.progressive ? " progressive" : "") +
                     (settings.grayscale ? " grey" : ""));
        // Byte-for-byte equal for baseline, progressive and grey alike.
        EXPECT_EQ(Save(grab, settings), Save(picture, settings));
    }
    TJPEGImage image;
    image.Assign(grab);
    TBitmap copy;
    image.AssignTo(copy);
    // The copy made from a 32-bit picture is stored at 24 bits.
    EXPECT_EQ(copy.PixelFormat(), pf24bit);
}

// A stream that takes so many bytes and then fails, as a full disk does.
class TStreamThatFills : public TMemoryStream {
public:
    explicit TStreamThatFills(std::size_t room) : room_(room) {}
    void Write(const void* buffer, std::size_t count) override {
        // Refuses any write that would take the size past room_ and keeps everything written
        // before it, so the test can compare that prefix.
        if (Size() + count > room_) throw EWriteError("No space left on device");
        TMemoryStream::Write(buffer, count);
    }

private:
    std::size_t room_;
};

// The file is written a buffer at a time as libjpeg makes it: a stream that fails in the middle
// ends the save with the stream's own error, not one of libjpeg.
TEST(JpegWriter, AStreamThatFailsHalfWayEndsTheSaveWithItsError) {
    TBitmap noise(400, 300, pf24bit);
    std::uint32_t state = 1;
    for (int y = 0; y < noise.Height(); ++y)
        for (std::size_t i = 0; i < noise.BytesPerLine(); ++i) noise.ScanLine(y)[i] = (state = state * 69069 + 1) >> 24;
    TJPEGImage image;
    image.SetCompressionQuality(100);
    image.Assign(noise);
    TMemoryStream whole;
    image.SaveToStream(whole);
    ASSERT_GT(whole.Size(), 3u * 64 * 1024) << "the file is to take several buffers";
    // Room for half the file, so the failure comes after earlier buffers have already gone out.
    TStreamThatFills full(whole.Size() / 2);
    ExpectError<EWriteError>([&] { image.SaveToStream(full); }, "No space left on device");
    EXPECT_TRUE(std::equal(full.Bytes().begin(), full.Bytes().end(), whole.Bytes().begin()))
        << "what was written is the start of the file";
}

TEST(JpegWriter, QualityOutsideOneToHundredIsRefused) {
    TJPEGImage image;
    EXPECT_EQ(image.CompressionQuality(), 75);
    EXPECT_FALSE(image.ProgressiveEncoding());
    EXPECT_FALSE(image.Grayscale());
    for (const int quality : {0, 101, -5}) {
        SCOPED_TRACE(testing::Message() << "quality " << quality);
        // A refused value leaves the quality at 75; it is neither clamped nor stored.
        ExpectError<EInvalidGraphicOperation>([&] { image.SetCompressionQuality(quality); }, SJPEGQualityRange);
        EXPECT_EQ(image.CompressionQuality(), 75);
    }
}

TEST(JpegWriter, FailureLeavesAnEarlierFileAsItWas) {
    TempDir dir;
    const std::string name = dir.File("out.jpg");
    std::ofstream(name) << "earlier";
    TJPEGImage empty;
    // An image with nothing assigned makes libjpeg fail, and its text follows SJPEGWriteError.
    ExpectError<EJPEGError>([&] { empty.SaveToFile(name); },
                            std::string(SJPEGWriteError) + "Empty JPEG image (DNL not supported)");
    EXPECT_EQ(ReadFile(name), Bytes({'e', 'a', 'r', 'l', 'i', 'e', 'r'}));
    // Only out.jpg is left in the directory after the failed save.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()), {}), 1) << "no temporary file left";

    TJPEGImage image;
    image.Assign(Picture(20, 10));
    // A successful save then replaces the earlier content.
    image.SaveToFile(name);
    EXPECT_EQ(Load(ReadFile(name)).Width(), 20);
}

// ---- Reader ----

TEST(JpegReader, BadFilesFailWithLibjpegsText) {
    const Bytes good = Save(Picture(16, 16));
    const struct {
        const char* name;
        Bytes file;
        std::string detail;
    } cases[] = {
        {"empty", {}, "Empty input file"},
        {"not a JPEG", {'G', 'I', 'F', '8', '9', 'a'}, "Not a JPEG file: starts with 0x47 0x49"},
        {"start of image only", {0xFF, SOI}, "JPEG datastream contains no image"},
        {"start and end of image, nothing between", {0xFF, SOI, 0xFF, EOI}, "JPEG datastream contains no image"},
        // 65535 x 65535 is beyond what libjpeg takes at all; it says so before we need to.
        {"65535 x 65535",
         [&] {
             // The height starts 5 bytes past the marker's 0xFF: the marker byte, two length bytes
             // and the precision byte come first. Four 0xFF bytes set height and width to 65535.
             Bytes file = good;
             const std::size_t sof = Find(file, SOF0)->start;
             std::fill_n(file.begin() + sof + 5, 4, 0xFF);
             return file;
         }(),
         "Maximum supported image dimension is 65500 pixels"},
        {"header ends with the first scan's", Bytes(good.begin(), good.begin() + ScanDataStart(good)),
         SJPEGNoImageData},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ExpectReadError(c.file, c.detail);
    }
}

TEST(JpegReader, EveryCutInsideTheHeaderFails) {
    for (const bool progressive : {false, true}) {
        const Bytes good = Save(Picture(16, 16), {75, progressive, false});
        // Every length from 0 up to and including the first byte of scan data. An exception of any
        // other type escapes the catch and fails the test.
        for (std::size_t size = 0; size <= ScanDataStart(good); ++size) {
            SCOPED_TRACE(std::to_string(size) + " bytes" + (progressive ? ", progressive" : ""));
            try {
                Load(Bytes(good.begin(), good.begin() + size));
                ADD_FAILURE() << "loaded";
            } catch (const EJPEGError& e) {
                // rfind from position 0 checks that the message starts with the prefix.
                EXPECT_EQ(e.Message().rfind(SJPEGReadError, 0), 0u) << e.Message();
            }
        }
    }
}

TEST(JpegReader, PicturesAboveThePixelLimitFailBeforeDecoding) {
    // 8193 x 8192 is one row of pixels over MaxPicturePixels. A reader that decoded first would
    // succeed: the data that follows is read as far as it goes and the rest shown grey.
    Bytes file = Save(Picture(16, 16));
    const std::size_t sof = Find(file, SOF0)->start;
    // Big-endian height then width: 0x2000 is 8192 and 0x2001 is 8193, and 8193 x 8192 is the size
    // the message names.
    const Bytes size = {0x20, 0x00, 0x20, 0x01};  // height 8192, width 8193
    std::copy(size.begin(), size.end(), file.begin() + sof + 5);
    ExpectReadError(file, std::string(SJPEGTooLarge) + "8193 x 8192");
}

TEST(JpegReader, ProgressiveFilesNeedingTooMuchMemoryFail) {
    // Until the last scan every coefficient is kept, two bytes a sample: three full-size
    // components of 8192 x 8192 would keep 384 MB.
    EXPECT_EQ(Load(ProgressiveFile(64, 64, 3, 0)).Width(), 64);
    // The same made-up file, which loads at 64 x 64, must fail at 8192 x 8192, so the failure
    // comes from size alone.
    ExpectReadError(ProgressiveFile(8192, 8192, 3, 0), SJPEGTooMuchMemory);
}

TEST(JpegReader, ProgressiveScansAreLimited) {
    // The first scan and 499 refinements make 500 scans.
    EXPECT_EQ(Load(ProgressiveFile(8, 8, 1, JPEGMaxScans - 1)).Width(), 8);
    // One more refinement makes JPEGMaxScans + 1 scans, which is refused.
    ExpectReadError(ProgressiveFile(8, 8, 1, JPEGMaxScans), SJPEGTooManyScans);
}

TEST(JpegReader, DataCutShortShowsTheRestGrey) {
    for (const bool progressive : {false, true}) {
        SCOPED_TRACE(progressive ? "progressive" : "baseline");
        const TBitmap picture = Picture(64, 64);
        const Bytes file = Save(picture, {90, progressive, false});
        const TBitmap whole = Load(file);
        // A little data after the first scan's header: the top rows or a coarse first pass.
        const TBitmap cut = Load(Bytes(file.begin(), file.begin() + ScanDataStart(file) + 40));
        EXPECT_EQ(cut.Width(), 64);
        EXPECT_EQ(cut.Height(), 64);
        // The comparisons that follow assume a 64 x 64 result.
        if (cut.Width() != 64 || cut.Height() != 64) continue;
        if (!progressive) {
            // A baseline scan decodes from the top down: the first block matches the full decode,
            // and the last, which the data never reaches, is mid-grey 128.
            EXPECT_EQ(cut.Pixel(0, 0), whole.Pixel(0, 0));
            EXPECT_EQ(cut.Pixel(63, 63), (TRGB{128, 128, 128}));
        }
        EXPECT_GT(MeanAbsError(cut, picture), MeanAbsError(whole, picture));
    }
}

TEST(JpegReader, JunkBeforeAMarkerIsOnlyAWarning) {
    // Bytes that belong to no segment sit in front of the quantisation tables; libjpeg skips
    // them with a warning, as it does in files found in the wild.
    const Bytes good = Save(Picture(16, 16));
    Bytes junk = good;
    const std::size_t dqt = Find(good, DQT)->start;
    // Three bytes, none of them 0xFF, inserted in front of the DQT marker.
    junk.insert(junk.begin() + static_cast<std::ptrdiff_t>(dqt), {0x00, 0x00, 0x17});
    const TBitmap have = Load(junk), want = Load(good);
    // An error of zero means the junk changed nothing in the decode.
    EXPECT_EQ(MeanAbsError(have, want), 0.0);
}

TEST(JpegReader, ReadsFromTheStreamsPosition) {
    const Bytes jpeg = Save(Picture(9, 7));
    Bytes data = {'x', 'y', 'z'};
    data.insert(data.end(), jpeg.begin(), jpeg.end());
    TMemoryStream stream(data);
    // The three bytes before the JPEG data are skipped, so the reader must start at the stream's
    // position and not at zero.
    stream.SetPosition(3);
    TJPEGImage image;
    image.LoadFromStream(stream);
    EXPECT_EQ(image.Width(), 9);
    EXPECT_EQ(image.Height(), 7);
}

// Writes one 8x8 CMYK file with libjpeg itself: every pixel holds the four stored values.
Bytes CMYKFile(const std::uint8_t (&stored)[4], J_COLOR_SPACE space, bool adobeMarker) {
    jpeg_compress_struct info{};
    jpeg_error_mgr errors{};
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    // libjpeg allocates the output buffer with malloc and fills in its size when compression
    // finishes; the buffer is freed below once it has been copied.
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = info.image_height = 8;
    info.input_components = 4;
    info.in_color_space = JCS_CMYK;
    // jpeg_set_defaults reads in_color_space, so that must be set first.
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, 100, TRUE);
    // Selects what is stored, CMYK or YCCK; libjpeg converts from the CMYK input rows.
    jpeg_set_colorspace(&info, space);
    // Set after jpeg_set_colorspace, which turns the Adobe marker on for CMYK and YCCK and would
    // otherwise override this.
    info.write_Adobe_marker = adobeMarker;
    jpeg_start_compress(&info, TRUE);
    std::uint8_t row[8 * 4];
    for (int x = 0; x < 8; ++x) std::copy_n(stored, 4, row + 4 * x);
    // All eight rows are the same; each call writes one and advances next_scanline.
    while (info.next_scanline < 8) {
        JSAMPROW rows[] = {row};
        jpeg_write_scanlines(&info, rows, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    Bytes file(buffer, buffer + size);
    std::free(buffer);
    return file;
}

TEST(JpegReader, CMYKBecomesColour) {
    // Adobe stores each ink inverted (255 = no ink); a file without Adobe's marker, the ink.
    const std::uint8_t stored[4] = {255, 128, 0, 204};
    // The expectations follow from red = C x K / 255 in no-ink terms. With the marker, the stored
    // values already count no ink: red = 255 x 204 / 255 = 204, green = 128 x 204 / 255 = 102,
    // blue 0. Without it they count ink: red = 0 x 51 / 255 = 0, green = 127 x 51 / 255 = 25, blue
    // = 255 x 51 / 255 = 51.
    const struct {
        const char* name;
        J_COLOR_SPACE space;
        bool adobe;
        TRGB want;
    } cases[] = {
        {"Adobe CMYK", JCS_CMYK, true, {204, 102, 0}},
        {"Adobe YCCK", JCS_YCCK, true, {204, 102, 0}},
        {"CMYK without Adobe's marker", JCS_CMYK, false, {0, 25, 51}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const TBitmap decoded = Load(CMYKFile(stored, c.space, c.adobe));
        const TRGB have = decoded.Pixel(4, 4);
        EXPECT_NEAR(have.Red, c.want.Red, 2);
        EXPECT_NEAR(have.Green, c.want.Green, 2);
        EXPECT_NEAR(have.Blue, c.want.Blue, 2);
    }
}

TEST(JpegRegistry, BothExtensionsLoadThroughThePictureRegistry) {
    TCodecFormats formats;
    TempDir dir;
    const Bytes file = Save(Picture(5, 3));
    // The upper-case extension must be found too.
    for (const char* name : {"a.jpg", "b.jpeg", "c.JPG"}) {
        SCOPED_TRACE(name);
        std::ofstream(dir.File(name), std::ios::binary)
            .write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
        const std::unique_ptr<TGraphic> picture = LoadPicture(dir.File(name));
        EXPECT_NE(dynamic_cast<TJPEGImage*>(picture.get()), nullptr);
        // Stops before the null pointer would be dereferenced.
        if (!picture) continue;
        EXPECT_EQ(picture->Width(), 5);
        EXPECT_EQ(FindFileFormat(FileExtension(name))->Description, "JPEG Image File");
    }
}
