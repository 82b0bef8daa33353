// SPDX-License-Identifier: MIT
// Every sample file of the corpus goes through the picture registry as the program loads it:
// it loads, or it fails with its reader's own error, never with anything else.

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "base/bitmap.h"
#include "base/exceptions.h"
#include "base/picture_registry.h"
#include "codecs/codec_formats.h"
#include "codecs/gfx_common.h"
#include "codecs/gif/gif_image.h"
#include "codecs/gif/gif_lzw_decoder.h"
#include "codecs/jpeg/jpeg_image.h"
#include "test_support.h"

namespace fs = std::filesystem;
using namespace vistrel;

namespace {

const fs::path Corpus = VISTREL_CORPUS;
const char* const Formats[] = {"pcx", "tga", "bmp", "gif", "jpeg"};

// Files our readers refuse, each with exactly this message: by design, although other readers
// take them, or because the picture would exceed MaxPicturePixels. The size check comes before
// anything of that size is allocated; a reader that allocated and decoded first would load the
// file or fail with another message.
struct TRefusal {
    const char* File;
    std::string Message;
    const char* Reason;
};
const TRefusal Refusals[] = {
    {"pcx/CGA_FSD.PCX", SPcxError, "2 bits x 1 plane (CGA) is not a layout we decode"},
    {"pcx/CGA_RGBI.PCX", SPcxError, "2 bits x 1 plane (CGA) is not a layout we decode"},
    {"pcx/CGA_TST1.PCX", SPcxError, "2 bits x 1 plane (CGA) is not a layout we decode"},
    {"pcx/indexed4.pcx", SPcxError, "4 bits x 1 plane is not a layout we decode"},
    {"pcx/dice_rgba.pcx", SPcxError, "8 bits x 4 planes is not a layout we decode"},
    {"pcx/Format_ARGB32.pcx", SPcxError, "8 bits x 4 planes is not a layout we decode"},
    {"pcx/ICONDOC.pcx", SPcxVersion, "version 4: only version 5 is read"},
    {"pcx/tiny.pcx", SPcxVersion, "version 3: only version 5 is read"},
    {"gif/issue-209-extension-block-type.gif", std::string(SGIFUnknownExtension) + "2a",
     "unknown extension labels are refused, not skipped"},
    {"gif/no_palette.gif", SGIFColorCount, "a frame without any colour table has no colours to show"},
    {"gif/decompression_bomb.gif", SReadError, "a 65535 x 1321 frame"},
    {"gif/issue-101-infinite-empty-loop.gif", SReadError, "a 6727 x 65351 screen"},
    {"gif/issue-96-small-codesize-2.gif", SReadError, "a 11390 x 12595 screen"},
    {"jpeg/monkey12.jpg", std::string(SJPEGReadError) + "Unsupported JPEG data precision 12",
     "libjpeg-turbo is built for 8-bit samples only"},
};

// The only messages the PCX, TGA and GIF readers fail with; the BMP and JPEG readers' are not
// fixed.
const std::map<std::string, std::set<std::string>> ReaderMessages = {
    {"pcx", {SPcxVersion, SPcxError}},
    {"tga", {STgaInvalid}},
    {"gif", {SGIFUnknownVersion, SGIFColorCount, SLZWCodeSizeRange, SLZWInvalidData, SReadError}},
};
// The GIF reader's message for an unknown extension ends with the label in hexadecimal.
const std::regex UnknownGIFExtension(std::string(SGIFUnknownExtension) + "[0-9a-f]{2}");

bool IsReadersMessage(const std::string& format, const std::string& message) {
    const auto messages = ReaderMessages.find(format);
    if (messages == ReaderMessages.end() || messages->second.contains(message)) return true;
    return format == "gif" && std::regex_match(message, UnknownGIFExtension);
}

// Whether the error is of a class the format's reader fails with.
bool IsReadersError(const std::string& format, const Exception& error) {
    if (format == "bmp") return dynamic_cast<const EInvalidGraphic*>(&error) || dynamic_cast<const EReadError*>(&error);
    if (format == "gif")
        return dynamic_cast<const EInvalidGraphicOperation*>(&error) || dynamic_cast<const EReadError*>(&error);
    if (format == "jpeg") return dynamic_cast<const EJPEGError*>(&error) != nullptr;
    return dynamic_cast<const EGraphicFormat*>(&error) != nullptr;
}

struct TCorpusFile {
    std::string Format;
    fs::path Path;
    std::string Status;  // VALID, EDGE or MALFORMED, as SOURCES.md lists it; empty if unlisted

    std::string Name() const { return Format + "/" + Path.filename().string(); }
};

void PrintTo(const TCorpusFile& file, std::ostream* out) { *out << file.Name() << " (" << file.Status << ")"; }

// File name -> status, from the rows "| `name` | STATUS | ..." of a folder's SOURCES.md.
std::map<std::string, std::string> ListedStatuses(const fs::path& folder) {
    static const std::regex row(R"(^\| `([^`]+)` \| (VALID|EDGE|MALFORMED) \|)");
    std::map<std::string, std::string> statuses;
    std::ifstream notes(folder / "SOURCES.md");
    std::string line;
    std::smatch match;
    while (std::getline(notes, line))
        if (std::regex_search(line, match, row)) statuses[match[1]] = match[2];
    return statuses;
}

// The sample files of each format folder: not SOURCES.md, not the reference/ renderings.
std::vector<TCorpusFile> CorpusFiles() {
    std::vector<TCorpusFile> files;
    for (const std::string format : Formats) {
        const fs::path folder = Corpus / format;
        const auto statuses = ListedStatuses(folder);
        std::error_code error;  // a missing folder shows as no files, which CorpusIsPresent reports
        for (const fs::directory_entry& entry : fs::directory_iterator(folder, error)) {
            const std::string name = entry.path().filename().string();
            if (!entry.is_regular_file() || name == "SOURCES.md") continue;
            const auto status = statuses.find(name);
            files.push_back({format, entry.path(), status == statuses.end() ? "" : status->second});
        }
    }
    std::sort(files.begin(), files.end(), [](const auto& a, const auto& b) { return a.Name() < b.Name(); });
    return files;
}

const TRefusal* FindRefusal(const std::string& name) {
    const auto found = std::find_if(std::begin(Refusals), std::end(Refusals),
                                    [&](const TRefusal& refusal) { return name == refusal.File; });
    return found == std::end(Refusals) ? nullptr : found;
}

// A test name from a file name: letters and digits kept, everything else "_".
std::string TestName(const std::string& name) {
    std::string result = name;
    std::replace_if(
        result.begin(), result.end(), [](unsigned char c) { return !std::isalnum(c); }, '_');
    return result;
}

// Loads through the registry, as the program does. The PCX folder keeps two PCX files under
// their source's .bin names; those are loaded from a copy named .pcx.
std::unique_ptr<TGraphic> LoadCorpusFile(const TCorpusFile& file) {
    if (FileExtension(file.Path.string()) == file.Format) return LoadPicture(file.Path.string());
    TempDir dir;
    const std::string copy = dir.File(file.Path.stem().string() + "." + file.Format);
    fs::copy_file(file.Path, copy);
    return LoadPicture(copy);
}

// The message of the reader's own error, or nothing when the file loaded into picture. Any
// other exception escapes and fails the test.
std::optional<std::string> LoadError(const TCorpusFile& file, std::unique_ptr<TGraphic>& picture) {
    try {
        picture = LoadCorpusFile(file);
        return std::nullopt;
    } catch (const Exception& error) {
        if (!IsReadersError(file.Format, error)) throw;
        return error.Message();
    }
}

// Frames of the animated VALID GIF files, as Pillow counts them; the others hold one.
const std::map<std::string, int> GIFFrameCounts = {
    {"gif/e6aa0c45a13dd7fc94f7b5451bd89bf4.gif", 518},
    {"gif/fire.gif", 33},
    {"gif/welcome2.gif", 6},
    {"gif/animated-red-blue.gif", 4},
    {"gif/background-color.gif", 2},
    {"gif/muybridge.gif", 15},
    {"gif/transparent-index.gif", 2},
    {"gif/rgbrgb.gif", 6},
};

// Loading decodes only the first frame: every frame of a valid file must be found and decode
// without damage.
void ExpectFramesIntact(const TCorpusFile& file, TGIFImage& image) {
    const auto count = GIFFrameCounts.find(file.Name());
    EXPECT_EQ(image.FrameCount(), count == GIFFrameCounts.end() ? 1 : count->second);
    for (int i = 0; i < image.FrameCount(); ++i) {
        TGIFFrame& frame = image.Frame(i);
        EXPECT_FALSE(frame.GetBitmap().Empty()) << "frame " << i;
        EXPECT_FALSE(frame.Corrupted()) << "frame " << i;
    }
}

class CorpusFileTest : public ::testing::TestWithParam<TCorpusFile> {};

TEST_P(CorpusFileTest, LoadsOrFailsWithItsReadersError) {
    const TCorpusFile& file = GetParam();
    TCodecFormats formats;
    EXPECT_FALSE(file.Status.empty()) << file.Name() << " is not listed in SOURCES.md";

    std::unique_ptr<TGraphic> picture;
    const std::optional<std::string> error = LoadError(file, picture);
    if (const TRefusal* refusal = FindRefusal(file.Name())) {
        EXPECT_EQ(error, std::optional<std::string>(refusal->Message)) << refusal->Reason;
        return;
    }
    if (error) {
        EXPECT_TRUE(IsReadersMessage(file.Format, *error)) << "unexpected message: " << *error;
    }
    if (file.Status == "VALID") {
        EXPECT_FALSE(error.has_value()) << "refused: " << *error;
        if (picture) {
            EXPECT_FALSE(picture->Empty());
        }
        if (auto* gif = dynamic_cast<TGIFImage*>(picture.get())) ExpectFramesIntact(file, *gif);
    }
}

INSTANTIATE_TEST_SUITE_P(Corpus, CorpusFileTest, ::testing::ValuesIn(CorpusFiles()),
                         [](const auto& info) { return TestName(info.param.Name()); });

TEST(CorpusTest, CorpusIsPresent) {
    const std::vector<TCorpusFile> files = CorpusFiles();
    for (const std::string format : Formats)
        EXPECT_TRUE(std::any_of(files.begin(), files.end(), [&](const auto& f) { return f.Format == format; }))
            << "no sample files in " << (Corpus / format);
}

TEST(CorpusTest, RefusalsNameCorpusFiles) {
    for (const TRefusal& refusal : Refusals) EXPECT_TRUE(fs::is_regular_file(Corpus / refusal.File)) << refusal.File;
}

// Files that hold one picture in different encodings (checked with Pillow and ImageMagick); each
// must decode to the pixels of the first.
const std::vector<std::vector<std::string>> SamePictures = {
    {"bmp/pal1.bmp", "bmp/pal1wb.bmp"},  // palette in the other order
    {"bmp/pal4.bmp", "bmp/pal4rle.bmp"},
    {"bmp/pal8.bmp", "bmp/pal8-0.bmp", "bmp/pal8rle.bmp", "bmp/pal8topdown.bmp", "bmp/pal8os2.bmp", "bmp/pal8v5.bmp"},
    {"bmp/rgb24.bmp", "bmp/rgb32.bmp", "bmp/rgb32bf.bmp"},
    {"tga/UTC24.TGA", "tga/CTC24.TGA", "tga/UTC32.TGA", "tga/CTC32.TGA"},  // raw and run-length
    {"tga/UTC16.TGA", "tga/CTC16.TGA"},
    {"tga/UBW8.TGA", "tga/CBW8.TGA"},
    {"tga/UCM8.TGA", "tga/CCM8.TGA"},
    {"tga/FLAG_B16.TGA", "tga/FLAG_T16.TGA"},  // bottom-up and top-down
    {"tga/FLAG_B24.TGA", "tga/FLAG_T32.TGA"},
    {"tga/extarea.tga", "tga/devarea.tga"},  // the areas after the pixels are skipped
    {"bmp/sample.bmp", "pcx/sample.pcx", "tga/sample.tga"},
    {"gif/treescap.gif", "gif/treescap-interlaced.gif"},
    {"jpeg/hippopotamus-sof-dht-swap.jpeg", "jpeg/hippopotamus-bad-comment-length.jpeg"},  // odd headers
};

TBitmap LoadBitmap(const std::string& name) {
    TBitmap bitmap;
    LoadPicture((Corpus / name).string())->AssignTo(bitmap);
    return bitmap;
}

class SamePictureTest : public ::testing::TestWithParam<std::vector<std::string>> {};

TEST_P(SamePictureTest, DecodesAlike) {
    TCodecFormats formats;
    const std::vector<std::string>& names = GetParam();
    const TBitmap first = LoadBitmap(names.front());
    for (const std::string& name : names) EXPECT_TRUE(SamePixels(LoadBitmap(name), first)) << name;
}

INSTANTIATE_TEST_SUITE_P(Corpus, SamePictureTest, ::testing::ValuesIn(SamePictures),
                         [](const auto& info) { return TestName(info.param.front()); });

}  // namespace
