// SPDX-License-Identifier: MIT
#include "codecs/save_picture.h"

#include <cctype>
#include <utility>

#include "base/messages.h"
#include "codecs/gif/gif_image.h"
#include "codecs/jpeg/jpeg_image.h"
#include "codecs/pcx/gfx_pcx.h"
#include "codecs/png/png_image.h"
#include "codecs/tga/gfx_tga.h"

namespace vistrel {

const char* const SaveFilter =
    VISTREL_TRANSLATE_NOOP("Messages",
                           "BMP Image File (*.bmp)|*.bmp|GIF Image File (*.gif)|*.gif|JPEG Image File (*.jpg)|*.jpg|"
                           "PCX Image File (*.pcx)|*.pcx|TGA Image File (*.tga)|*.tga|PNG (*.png)|*.png");

namespace {

void SaveBMP(TBitmap& bitmap, const std::string& fileName, const TSaveSettings& settings) {
    // Monochrome first: only pure white stays white, then the chosen layout.
    bitmap.SetMonochrome(settings.BmpMonochrome);
    bitmap.SetPixelFormat(settings.BmpPixelFormat);
    bitmap.SaveToFile(fileName);
}

// The GIF encoder reduces the colours by DefaultReductionMethod; the settings' method stands in
// for it during one save.
class TReductionForOneSave {
public:
    explicit TReductionForOneSave(TReductionMethod method) : previous_(std::exchange(DefaultReductionMethod, method)) {}
    ~TReductionForOneSave() { DefaultReductionMethod = previous_; }
    TReductionForOneSave(const TReductionForOneSave&) = delete;
    TReductionForOneSave& operator=(const TReductionForOneSave&) = delete;

private:
    TReductionMethod previous_;
};

void SaveGIF(TBitmap& bitmap, const std::string& fileName, TReductionMethod reduction) {
    const TReductionForOneSave method(reduction);
    TGIFImage gif;
    gif.Assign(std::move(bitmap));
    gif.SaveToFile(fileName);
}

// Each encoder takes the picture over instead of copying it.
void SaveJPEG(TBitmap& bitmap, const std::string& fileName, const TSaveSettings& settings) {
    TJPEGImage jpeg;
    jpeg.SetCompressionQuality(settings.JpegQuality);
    jpeg.SetProgressiveEncoding(settings.JpegProgressive);
    jpeg.SetGrayscale(settings.JpegGrayscale);
    jpeg.Assign(std::move(bitmap));
    jpeg.SaveToFile(fileName);
}

void SavePCX(TBitmap& bitmap, const std::string& fileName, TPixelFormat format) {
    TPCXFile pcx;
    bitmap.SetPixelFormat(format);
    pcx.AssignBitmap(std::move(bitmap));
    pcx.SaveToFile(fileName);
}

void SaveTGA(TBitmap& bitmap, const std::string& fileName, TPixelFormat format) {
    TTGAFile tga;
    bitmap.SetPixelFormat(format);
    tga.AssignBitmap(std::move(bitmap));
    tga.SaveToFile(fileName);
}

}  // namespace

std::string SaveExtension(int filterIndex) {
    switch (filterIndex) {
    case stBMP: return "bmp";
    case stGIF: return "gif";
    case stJPEG: return "jpg";
    case stPCX: return "pcx";
    case stTGA: return "tga";
    case stPNG: return "png";
    default: return {};
    }
}

void SavePicture(TBitmap& bitmap, int filterIndex, const std::string& fileName, const TSaveSettings& settings) {
    switch (filterIndex) {
    case stBMP: return SaveBMP(bitmap, fileName, settings);
    case stGIF: return SaveGIF(bitmap, fileName, settings.GifReduction);
    case stJPEG: return SaveJPEG(bitmap, fileName, settings);
    case stPCX: return SavePCX(bitmap, fileName, settings.PcxPixelFormat);
    case stTGA: return SaveTGA(bitmap, fileName, settings.TgaPixelFormat);
    // Lossless and without settings: the picture goes out at its own depth.
    case stPNG: return SavePNGToFile(bitmap, fileName);
    default: return;
    }
}

int SaveTypeOfFileName(const std::string& fileName) {
    const std::size_t dot = fileName.find_last_of("./");
    if (dot == std::string::npos || fileName[dot] != '.') return 0;
    std::string extension = fileName.substr(dot + 1);
    for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (extension == "jpeg") return stJPEG;
    for (int type = stBMP; type <= stPNG; ++type)
        if (SaveExtension(type) == extension) return type;
    return 0;
}

}  // namespace vistrel
