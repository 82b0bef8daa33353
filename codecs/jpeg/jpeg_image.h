// SPDX-License-Identifier: MIT
// jpeg_image: TJPEGImage, JPEG through libjpeg-turbo, and its errors.
#pragma once

#include <string>

#include "base/bitmap.h"
#include "base/exceptions.h"
#include "base/graphics.h"
#include "base/messages.h"
#include "base/save_settings.h"
#include "base/streams.h"

// A JPEG picture through libjpeg-turbo: a 24-bit bitmap that is compressed when saved and
// decompressed when loaded.

namespace vistrel {

// Every failure of libjpeg, and our own refusals of a file, ends in one of these. The message
// is one of the two beginnings below followed by libjpeg's text or ours.
class EJPEGError : public EInvalidGraphic {
public:
    using EInvalidGraphic::EInvalidGraphic;
};

inline constexpr const char* SJPEGReadError = VISTREL_TRANSLATE_NOOP("Messages", "Cannot read the JPEG image: ");
inline constexpr const char* SJPEGWriteError = VISTREL_TRANSLATE_NOOP("Messages", "Cannot write the JPEG image: ");
inline constexpr const char* SJPEGNoImageData = VISTREL_TRANSLATE_NOOP("Messages", "the file holds no image data");
// Followed by the width, " x " and the height.
inline constexpr const char* SJPEGTooLarge = VISTREL_TRANSLATE_NOOP("Messages", "too many pixels: ");
inline constexpr const char* SJPEGTooMuchMemory =
    VISTREL_TRANSLATE_NOOP("Messages", "the picture needs more working memory than allowed");

// A progressive file may repeat scans without end, and each costs a pass over the whole
// picture; real files have about ten.
inline constexpr int JPEGMaxScans = 500;
inline constexpr const char* SJPEGTooManyScans = VISTREL_TRANSLATE_NOOP("Messages", "more than 500 progressive scans");

inline constexpr const char* SJPEGQualityRange =
    VISTREL_TRANSLATE_NOOP("Messages", "JPEG quality must be from 1 to 100");

class TJPEGImage : public TGraphic {
public:
    int Width() const override { return bitmap_.Width(); }
    int Height() const override { return bitmap_.Height(); }

    // The settings are kept for the design as properties: nothing in the program reads them.
    int CompressionQuality() const { return quality_; }
    // 1 to 100; anything else throws EInvalidGraphicOperation.
    void SetCompressionQuality(int quality);
    bool ProgressiveEncoding() const { return progressive_; }
    void SetProgressiveEncoding(bool progressive) { progressive_ = progressive; }
    // Saves one grey component instead of colour.
    bool Grayscale() const { return grayscale_; }
    void SetGrayscale(bool grayscale) { grayscale_ = grayscale; }

    // Keeps a copy of the bitmap at 24 bits per pixel. Kept for the design: nothing in the
    // program calls it.
    void Assign(const TBitmap& bitmap);
    // The same for a bitmap handed over: it is taken instead of copied, for the save path.
    void Assign(TBitmap&& bitmap);
    // The picture at 24 bits per pixel.
    void AssignTo(TBitmap& target) const override;
    void MoveTo(TBitmap& target) override;

    // Reads a JPEG from the stream's position to its end into a 24-bit bitmap; ProgressiveEncoding
    // and Grayscale then describe the file. Data cut short is read as far as it goes, libjpeg
    // showing the rest grey.
    void LoadFromStream(TStream& stream) override;
    // Compresses the bitmap with the settings above and writes the whole file at the position,
    // a piece at a time as libjpeg makes it.
    void SaveToStream(TStream& stream) const override;

private:
    TBitmap bitmap_;
    int quality_ = JPEGDefaultQuality;
    bool progressive_ = false;
    bool grayscale_ = false;
};

// Writes the picture, taken over, with the JPEG settings.
void SaveJPEGToFile(TBitmap&& picture, const std::string& fileName, const TSaveSettings& settings);

}  // namespace vistrel
