// SPDX-License-Identifier: MIT
#include "app/picture_clipboard.h"

#include "codecs/png/png_image.h"

namespace vistrel {

// Encodes the picture to PNG once, then passes the picture and those bytes, png.Size long, to
// ClipboardSetPicture with the formats.
void CopyPictureToClipboard(const TBitmap& picture, const std::vector<TClipboardFormat>& formats) {
    const TPNGFile png = EncodePNG(picture);
    ClipboardSetPicture(
        picture, QByteArray(reinterpret_cast<const char*>(png.Data.data()), static_cast<qsizetype>(png.Size)), formats);
}

}  // namespace vistrel
