// SPDX-License-Identifier: MIT
// vistrel-convert: loads a picture through the picture registry and writes it in the format
// of the output file's extension, with the choices the program's save settings offer.

#include <algorithm>
#include <clocale>
#include <cstdio>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/bitmap.h"
#include "base/exceptions.h"
#include "base/messages.h"
#include "base/picture_registry.h"
#include "codecs/codec_formats.h"
#include "codecs/save_picture.h"
#include "tools/stream_conversion.h"
#include "translations/translation.h"

using namespace vistrel;

namespace {

// Translated where it is shown.
constexpr const char* Usage = VISTREL_TRANSLATE_NOOP(
    "Converter",
    "Usage: vistrel-convert [options] INPUT OUTPUT\n"
    "\n"
    "Reads INPUT (BMP, GIF, JPEG, PCX, TGA or PNG, by its extension) and writes OUTPUT in the\n"
    "format that OUTPUT's extension names (.jpg or .jpeg for JPEG). OUTPUT is written whole or\n"
    "not at all: a failure leaves any earlier file of that name as it was.\n"
    "\n"
    "PNG files are read in every colour type and depth; their transparency is drawn over white.\n"
    "PNG is written at the picture's own depth: 1-, 4- and 8-bit pictures as palette files with\n"
    "the same colours, all others as 24-bit colour.\n"
    "\n"
    "Options:\n"
    "  --bits N       bits per pixel of the output: BMP 1, 4, 8, 15, 16, 24 or 32;\n"
    "                 PCX and TGA 8 or 24 (default 24); JPEG 24 only; not for PNG\n"
    "  --monochrome   BMP: redraw in black and white first, where only pure white stays white\n"
    "  --reduce M     GIF: how to bring the picture down to 256 colours: popularity (the\n"
    "                 default), median-cut, uniform784, uniform666, tripel or grayscale\n"
    "  --quality N    JPEG: compression quality from 1 (smallest file) to 100 (best picture),\n"
    "                 default 75\n"
    "  --progressive  JPEG: progressive coding, the picture sharpening as it loads\n"
    "  --grayscale    JPEG: one grey component instead of colour\n"
    "  --help         show this text\n"
    "\n"
    "Exit status: 0 on success, 1 when reading or writing fails, 2 for a wrong command line.\n");

// An unset optional means the option was not given. ChooseSave relies on this to refuse options
// that the output's format does not take.
struct Options {
    std::optional<int> bits;  // 24 when not given
    bool monochrome = false;
    std::optional<TReductionMethod> reduction;
    std::optional<int> quality;
    bool progressive = false;
    bool grayscale = false;
    std::string input;
    std::string output;
};

// This is a separate type so that main can answer with exit status 2 and the help hint.
// StreamTarget can also catch exactly these errors and no others.
class UsageError : public Exception {
    using Exception::Exception;
};

// The depth of the bits asked for (24 when none), if the format may be written in it.
TPixelFormat RequireDepth(const Options& options, const TPictureFormat& format) {
    // These are the --bits values that have a pixel format. A number outside the map, such as 12,
    // is refused in the same way as a depth the format does not list.
    static const std::map<int, TPixelFormat> depths = {{1, pf1bit},   {4, pf4bit},   {8, pf8bit},  {15, pf15bit},
                                                       {16, pf16bit}, {24, pf24bit}, {32, pf32bit}};
    const int wanted = options.bits.value_or(24);
    const auto depth = depths.find(wanted);
    // Both checks must hold: the number must have a pixel format, and the format's Depths must
    // contain it. For example, --bits 15 for a format that lists only 8 and 24 fails, naming
    // format.Name and "15".
    if (depth != depths.end() && std::ranges::find(format.Depths, depth->second) != format.Depths.end())
        return depth->second;
    throw UsageError(WithArguments(Translated("Converter", "%1 cannot be written with %2 bits per pixel"),
                                   {format.Name, std::to_string(wanted)}));
}

// The save type and its settings, as SavePicture takes them.
struct TSaveChoice {
    TSaveType type;
    TSaveSettings settings;
};

// The save type of the output's extension, with the options as its settings; refuses options
// that do not apply to it.
TSaveChoice ChooseSave(const Options& options) {
    const std::string extension = FileExtension(options.output);
    const TPictureFormat* format = FindPictureFormat(extension);
    auto takes = [format](TFormatOption option) { return format != nullptr && format->Takes(option); };
    // The option checks come before the null-format check. So an unknown extension given with
    // --monochrome reports the option first, since takes() is false when there is no format.
    if (options.monochrome && !takes(foMonochrome))
        throw UsageError(Translated("Converter", "--monochrome applies to BMP only"));
    if (options.reduction && !takes(foReduction))
        throw UsageError(Translated("Converter", "--reduce applies to GIF only"));
    if ((options.quality || options.progressive || options.grayscale) && !takes(foQuality))
        throw UsageError(Translated("Converter", "--quality, --progressive and --grayscale apply to JPEG only"));
    if (format == nullptr)
        throw UsageError(
            WithArguments(Translated("Converter", "Cannot write pictures with the extension \"%1\""), {extension}));
    // The picture keeps its own depth, so a palette picture stays one.
    if (format->Takes(foOwnDepth) && options.bits)
        throw UsageError(Translated("Converter", "--bits does not apply to PNG, which keeps the picture's depth"));
    // The settings start at their defaults. Only the options that were given override them.
    TSaveSettings settings;
    // RequireDepth runs only for formats that list depths. Depth points to the member of
    // TSaveSettings that holds this format's pixel format, and it is set through .* when present.
    if (!format->Depths.empty()) {
        const TPixelFormat depth = RequireDepth(options, *format);
        if (format->Depth != nullptr) settings.*format->Depth = depth;
    }
    settings.BmpMonochrome = options.monochrome;
    // ParseQuality has already kept the value from 1 to 100, so it fits in the 8-bit field.
    if (options.quality) settings.JpegQuality = static_cast<std::uint8_t>(*options.quality);
    settings.JpegProgressive = options.progressive;
    settings.JpegGrayscale = options.grayscale;
    if (options.reduction) settings.GifReduction = *options.reduction;
    return {format->Type, settings};
}

// A copy at 24 bits into BMP, TGA or PCX needs no whole picture; nothing where the options ask for
// more, or are wrong, which the whole conversion reports in its turn.
std::optional<TStreamTarget> StreamTarget(const Options& options) {
    // ChooseSave's usage errors are caught here on purpose. Write calls ChooseSave again, hits the
    // same error, and main reports it.
    try {
        const TSaveChoice choice = ChooseSave(options);
        // Monochrome output needs the picture redrawn, so it cannot be copied row by row.
        if (choice.type == stBMP && choice.settings.BmpPixelFormat == pf24bit && !choice.settings.BmpMonochrome)
            return TStreamTarget::Bmp24;
        if (choice.type == stTGA && choice.settings.TgaPixelFormat == pf24bit) return TStreamTarget::Tga24;
        if (choice.type == stPCX && choice.settings.PcxPixelFormat == pf24bit) return TStreamTarget::Pcx24;
    } catch (const UsageError&) {}
    return std::nullopt;
}

// Write is reached only after the streaming path declined. It rebuilds the same choice and saves
// the whole bitmap.
void Write(TBitmap& bitmap, const Options& options) {
    const TSaveChoice choice = ChooseSave(options);
    SavePicture(bitmap, choice.type, options.output, choice.settings);
}

// std::stoi throws invalid_argument or out_of_range, and both derive from logic_error. Comparing
// used with the length refuses trailing text: "24x" stops at 2 of 3 characters, so it fails.
int ParseNumber(const std::string& option, const std::string& text) {
    try {
        std::size_t used = 0;
        const int number = std::stoi(text, &used);
        if (used == text.size()) return number;
    } catch (const std::logic_error&) {}
    throw UsageError(WithArguments(Translated("Converter", "%1 needs a number, not \"%2\""), {option, text}));
}

int ParseQuality(const std::string& text) {
    const int quality = ParseNumber("--quality", text);
    if (quality < JPEGMinQuality || quality > JPEGMaxQuality)
        throw UsageError(Translated("Converter", "--quality must be from 1 to 100"));
    return quality;
}

TReductionMethod ParseReduction(const std::string& text) {
    static const std::map<std::string, TReductionMethod> methods = {
        {"popularity", rmPopularity}, {"median-cut", rmMedianCut}, {"uniform784", rmUniform784},
        {"uniform666", rmUniform666}, {"tripel", rmTripel},        {"grayscale", rmGrayscale}};
    const auto found = methods.find(text);
    if (found == methods.end())
        throw UsageError(WithArguments(Translated("Converter", "Unknown reduction method \"%1\""), {text}));
    return found->second;
}

// Returns nothing when --help was asked for.
std::optional<Options> Parse(const std::vector<std::string>& args) {
    Options options;
    std::vector<std::string> files;
    // After "--" every argument is a file, also one whose name begins with a dash.
    bool optionsEnded = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (optionsEnded) {
            files.push_back(arg);
        } else if (arg == "--") {
            optionsEnded = true;
        } else if (arg == "--help") {
            return std::nullopt;
        } else if (arg == "--monochrome") {
            options.monochrome = true;
        } else if (arg == "--bits") {
            // The ++i takes the next argument as the value. Running off the end means the value is
            // missing.
            if (++i == args.size()) throw UsageError(Translated("Converter", "--bits needs a value"));
            options.bits = ParseNumber(arg, args[i]);
        } else if (arg == "--progressive") {
            options.progressive = true;
        } else if (arg == "--grayscale") {
            options.grayscale = true;
        } else if (arg == "--quality") {
            if (++i == args.size()) throw UsageError(Translated("Converter", "--quality needs a value"));
            options.quality = ParseQuality(args[i]);
        } else if (arg == "--reduce") {
            if (++i == args.size()) throw UsageError(Translated("Converter", "--reduce needs a method"));
            options.reduction = ParseReduction(args[i]);
        } else if (arg.starts_with("--")) {
            throw UsageError(WithArguments(Translated("Converter", "Unknown option %1"), {arg}));
        } else {
            files.push_back(arg);
        }
    }
    // Exactly two file names are required: the input first, then the output.
    if (files.size() != 2) throw UsageError(Translated("Converter", "Give one input and one output file"));
    options.input = files[0];
    options.output = files[1];
    return options;
}

}  // namespace

int main(int argc, char** argv) {
    // The system's reasons (a file that cannot be opened...) in the user's language too.
    std::setlocale(LC_MESSAGES, "");
    // Translations are loaded before parsing, so usage errors and the help text appear in the
    // chosen language.
    LoadTranslations();
    try {
        const std::optional<Options> options = Parse(std::vector<std::string>(argv + 1, argv + argc));
        if (!options) {
            // Usage was only marked for translation where it is defined. It is translated here,
            // when it is shown.
            std::fputs(Translated("Converter", Usage).c_str(), stdout);
            return 0;
        }
        // The band-by-band path is tried first. If the input is not a BMP it can stream, or the
        // target would refuse the size, it returns false, and the whole-picture path below reads
        // the file and reports any failure.
        if (const std::optional<TStreamTarget> target = StreamTarget(*options);
            target && StreamConversion(options->input, options->output, *target))
            return 0;
        TCodecFormats formats;
        TBitmap bitmap;
        // The picture read is taken over rather than copied: for a screen-sized picture the
        // copy's fresh memory alone costs more than many a save.
        LoadPicture(options->input)->MoveTo(bitmap);
        Write(bitmap, *options);
        return 0;
    } catch (const UsageError& e) {
        std::fprintf(stderr, "vistrel-convert: %s\n%s\n", e.what(),
                     Translated("Converter", "Try 'vistrel-convert --help'.").c_str());
        return 2;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "vistrel-convert: %s\n", TranslatedMessage(e).c_str());
        return 1;
    }
}
