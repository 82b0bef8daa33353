// SPDX-License-Identifier: MIT
// save_picture: the save dialog's types and the dispatch of a save to the writers.
#pragma once

#include <cstdint>
#include <string>

#include "base/bitmap.h"
#include "codecs/gif/gif_reduce.h"

namespace vistrel {

// How each type is written, as the settings dialogs store it; the converter chooses the GIF
// reduction too, which the program leaves at the popularity method.
struct TSaveSettings {
    TPixelFormat BmpPixelFormat = pf24bit;
    bool BmpMonochrome = false;
    std::uint8_t JpegQuality = 75;
    bool JpegProgressive = false;
    bool JpegGrayscale = false;
    TPixelFormat PcxPixelFormat = pf24bit;
    TPixelFormat TgaPixelFormat = pf24bit;
    TReductionMethod GifReduction = rmPopularity;
};

// The types of the save dialog, by filter index.
enum TSaveType { stBMP = 1, stGIF = 2, stJPEG = 3, stPCX = 4, stTGA = 5, stPNG = 6 };

// The save dialog's types, as "description|mask" pairs in the filter index order.
extern const char* const SaveFilter;

// The extension of the type of a filter index; empty for an unknown index.
std::string SaveExtension(int filterIndex);

// Writes the bitmap as the type of the filter index, converted as the type's settings ask, all or
// nothing; an unknown index writes nothing. The bitmap is handed over: its memory is converted in
// place and taken by the encoder rather than copied, so the caller has no more use for it.
void SavePicture(TBitmap& bitmap, int filterIndex, const std::string& fileName, const TSaveSettings& settings);

// The type that a file name's extension names, in any case (.jpg or .jpeg for JPEG); 0 when none.
int SaveTypeOfFileName(const std::string& fileName);

}  // namespace vistrel
