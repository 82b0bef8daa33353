#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/bitmap.h"

namespace vistrel {

class TGIFImage;

// Data under a format of our own, beside the picture ("GIF Image").
struct TClipboardFormat {
    std::string Name;
    std::vector<std::uint8_t> Data;
};

// Replaces the system clipboard's contents with the picture, offered as an image that other
// programs paste (PNG, BMP and the other types Qt writes), plus any formats of our own.
void ClipboardSetPicture(const TBitmap& picture, const std::vector<TClipboardFormat>& formats = {});

// The clipboard's picture, if it holds one.
std::optional<TBitmap> ClipboardPicture();

// The clipboard's data under a format of our own, if it holds that format.
std::optional<std::vector<std::uint8_t>> ClipboardFormatData(const std::string& name);

// A GIF image on the clipboard: the shown frame's bitmap and, when every frame has image data,
// the GIF stream behind its 32-bit length under "GIF Image".
void SaveGIFToClipboard(const TGIFImage& image);
// Takes the "GIF Image" data (with the clipboard's picture as the first frame's bitmap), or else
// the clipboard's picture as a one-frame image. Throws when the clipboard holds neither.
void LoadGIFFromClipboard(TGIFImage& image);

}  // namespace vistrel
