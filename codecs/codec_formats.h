// SPDX-License-Identifier: MIT
// codec_formats: the format table - every picture format we write and read, one entry each -
// and TCodecFormats, which registers its readers by extension.
#pragma once

#include <memory>
#include <span>
#include <string>

#include "base/bitmap.h"
#include "base/graphics.h"
#include "base/save_settings.h"

namespace vistrel {

// The types of the save dialog, by filter index.
enum TSaveType { stBMP = 1, stGIF = 2, stJPEG = 3, stPCX = 4, stTGA = 5, stPNG = 6 };

// What a format takes of the save settings besides its depth.
enum TFormatOption : unsigned {
    foMonochrome = 1,  // BmpMonochrome
    foQuality = 2,     // JpegQuality, JpegProgressive, JpegGrayscale
    foReduction = 4,   // GifReduction, which only the converter chooses
    foOwnDepth = 8,    // written at the picture's own depth, which cannot be asked for
};

// Writes the picture, taken over, as the settings ask, all or nothing.
using TPictureWriter = void (*)(TBitmap&& picture, const std::string& fileName, const TSaveSettings& settings);
using TPictureReader = std::unique_ptr<TGraphic> (*)();

struct TPictureFormat {
    TSaveType Type;
    // As messages name it.
    const char* Name;
    // Lower case; the first is the one a save gives its file.
    std::span<const char* const> Extensions;
    // The save dialog's "description (*.ext)|*.ext", translated where it is shown.
    const char* Filter;
    // The reader's description in the picture registry and the class it creates; none for BMP,
    // which the registry always knows.
    const char* ReaderName;
    TPictureReader Reader;
    TPictureWriter Write;
    // The depths the user may choose from, and the setting that holds the choice (none when the
    // format has a fixed depth).
    std::span<const TPixelFormat> Depths;
    TPixelFormat TSaveSettings::*Depth;
    unsigned Options;

    bool Takes(TFormatOption option) const { return (Options & option) != 0; }
    // Whether the user has anything to choose for it, in a settings dialog of its own.
    bool HasSettings() const { return Depth != nullptr || Takes(foMonochrome) || Takes(foQuality); }
};

// In the order of the save dialog's types.
std::span<const TPictureFormat> PictureFormats();
// Null for a type or an extension (any case) that no format has.
const TPictureFormat* FindPictureFormat(int type);
const TPictureFormat* FindPictureFormat(const std::string& extension);

// Registers the readers of the format table with the picture registry for as long as it lives;
// the program, the converter and the tests each hold one.
class TCodecFormats {
public:
    TCodecFormats();
    ~TCodecFormats();
    TCodecFormats(const TCodecFormats&) = delete;
    TCodecFormats& operator=(const TCodecFormats&) = delete;
};

}  // namespace vistrel
