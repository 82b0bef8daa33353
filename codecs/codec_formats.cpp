// SPDX-License-Identifier: MIT
#include "codecs/codec_formats.h"

#include <cctype>
#include <utility>

#include "base/messages.h"
#include "base/picture_registry.h"
#include "codecs/gif/gif_image.h"
#include "codecs/jpeg/jpeg_image.h"
#include "codecs/pcx/gfx_pcx.h"
#include "codecs/png/png_image.h"
#include "codecs/tga/gfx_tga.h"

namespace vistrel {

namespace {

// Monochrome first: only pure white stays white, then the chosen layout.
void SaveBMPToFile(TBitmap&& picture, const std::string& fileName, const TSaveSettings& settings) {
    picture.SetMonochrome(settings.BmpMonochrome);
    picture.SetPixelFormat(settings.BmpPixelFormat);
    // Everything past the two settings, the writing of the file included, is left to TBitmap's own
    // SaveToFile.
    picture.SaveToFile(fileName);
}

// Lossless and without settings: the picture goes out at its own depth.
void SavePNG(TBitmap&& picture, const std::string& fileName, const TSaveSettings&) { SavePNGToFile(picture, fileName); }

// Instantiated once per format class, so that each table entry's Reader is a plain function
// pointer matching TPictureReader and returns a fresh, empty graphic of that class.
template <typename Graphic>
std::unique_ptr<TGraphic> Create() {
    return std::make_unique<Graphic>();
}

constexpr const char* BMPExtensions[] = {"bmp"};
constexpr const char* GIFExtensions[] = {"gif"};
// Both spellings lead to the JPEG entry: FindPictureFormat finds it from either, and TCodecFormats
// registers the reader under each.
constexpr const char* JPEGExtensions[] = {"jpg", "jpeg"};
constexpr const char* PCXExtensions[] = {"pcx"};
constexpr const char* TGAExtensions[] = {"tga"};
constexpr const char* PNGExtensions[] = {"png"};

// The seven BMP depths offered to the user; JPEG's list holds pf24bit alone and has no Depth
// setting, so its depth is fixed.
constexpr TPixelFormat BMPDepths[] = {pf1bit, pf4bit, pf8bit, pf15bit, pf16bit, pf24bit, pf32bit};
constexpr TPixelFormat JPEGDepths[] = {pf24bit};
// 8 bits with a palette, or true colour.
constexpr TPixelFormat PaletteOrTrueColour[] = {pf8bit, pf24bit};

// clang-format off
const TPictureFormat Formats[] = {
    {stBMP, "BMP", BMPExtensions, VISTREL_TRANSLATE_NOOP("Messages", "BMP Image File (*.bmp)|*.bmp"),
     nullptr, nullptr, SaveBMPToFile,
     BMPDepths, &TSaveSettings::BmpPixelFormat, foMonochrome},
    {stGIF, "GIF", GIFExtensions, VISTREL_TRANSLATE_NOOP("Messages", "GIF Image File (*.gif)|*.gif"),
     "CompuServe GIF Image", Create<TGIFImage>, SaveGIFToFile,
     {}, nullptr, foReduction},
    {stJPEG, "JPEG", JPEGExtensions, VISTREL_TRANSLATE_NOOP("Messages", "JPEG Image File (*.jpg)|*.jpg"),
     "JPEG Image File", Create<TJPEGImage>, SaveJPEGToFile,
     JPEGDepths, nullptr, foQuality},
    {stPCX, "PCX", PCXExtensions, VISTREL_TRANSLATE_NOOP("Messages", "PCX Image File (*.pcx)|*.pcx"),
     "PCX-Format", Create<TPCXBitmap>, SavePCXToFile,
     PaletteOrTrueColour, &TSaveSettings::PcxPixelFormat, 0},
    {stTGA, "TGA", TGAExtensions, VISTREL_TRANSLATE_NOOP("Messages", "TGA Image File (*.tga)|*.tga"),
     "TGA-Format", Create<TTGABitmap>, SaveTGAToFile,
     PaletteOrTrueColour, &TSaveSettings::TgaPixelFormat, 0},
    {stPNG, "PNG", PNGExtensions, VISTREL_TRANSLATE_NOOP("Messages", "PNG (*.png)|*.png"),
     "PNG Image File", Create<TPNGBitmap>, SavePNG,
     {}, nullptr, foOwnDepth},
};
// clang-format on

std::string Lower(std::string text) {
    // Passed through unsigned char because std::tolower is undefined for negative values other
    // than EOF, which a byte above 127 would give where char is signed.
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

}  // namespace

std::span<const TPictureFormat> PictureFormats() { return Formats; }

// A linear scan in table order; a type outside the six enum values, such as 0, returns null.
const TPictureFormat* FindPictureFormat(int type) {
    for (const TPictureFormat& format : Formats)
        if (format.Type == type) return &format;
    return nullptr;
}

const TPictureFormat* FindPictureFormat(const std::string& extension) {
    // Only case is folded, so the extension must come without its dot: "PNG" finds the PNG entry,
    // but ".png" finds none.
    const std::string wanted = Lower(extension);
    for (const TPictureFormat& format : Formats)
        for (const char* known : format.Extensions)
            if (wanted == known) return &format;
    return nullptr;
}

// BMP is skipped because its Reader is null; every other format registers each of its extensions
// with the same description and creator.
TCodecFormats::TCodecFormats() {
    for (const TPictureFormat& format : Formats)
        if (format.Reader)
            for (const char* extension : format.Extensions)
                RegisterFileFormat(extension, format.ReaderName, format.Reader);
}

TCodecFormats::~TCodecFormats() {
    // Walks the same entries as the constructor, so exactly the extensions it registered are
    // removed.
    for (const TPictureFormat& format : Formats)
        if (format.Reader)
            for (const char* extension : format.Extensions) UnregisterFileFormat(extension);
}

}  // namespace vistrel
