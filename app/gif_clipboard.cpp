// SPDX-License-Identifier: MIT
#include "app/gif_clipboard.h"

#include <string>

#include "app/picture_clipboard.h"
#include "base/exceptions.h"
#include "base/streams.h"
#include "codecs/gif/gif_image.h"
#include "desktop/clipboard.h"

namespace vistrel {

namespace {

// The name of the clipboard format that holds the GIF stream, next to the plain picture.
const std::string GIFClipboardFormat = "GIF Image";

bool EveryFrameEncoded(const TGIFImage& image) {
    for (int i = 0; i < image.FrameCount(); ++i)
        if (image.Frame(i).Item()->ImageData.empty()) return false;
    // An image with no frames counts as not encoded, so only its bitmap goes out.
    return image.FrameCount() > 0;
}

}  // namespace

void SaveGIFToClipboard(const TGIFImage& image) {
    TBitmap shown;
    image.AssignTo(shown);
    std::vector<TClipboardFormat> formats;
    if (EveryFrameEncoded(image)) {
        TMemoryStream stream;
        image.WriteStream(stream, true);
        formats.push_back({GIFClipboardFormat, stream.TakeBytes()});
    }
    CopyPictureToClipboard(shown, formats);
}

void LoadGIFFromClipboard(TGIFImage& image) {
    const std::optional<TBitmap> picture = ClipboardPicture();
    if (const auto gif = ClipboardFormatData(GIFClipboardFormat)) {
        TMemoryStream stream(std::move(*gif));
        // The data begins with the stream's length as a little-endian 32-bit number, and the GIF
        // stream follows.
        const std::uint32_t length = stream.ReadDWordLE();
        image.ReadStream(length, stream, false);
        image.SetFrameIndex(0);
        // The clipboard's picture replaces the first frame's bitmap.
        if (picture && image.FrameCount() > 0) image.Frame(0).GetBitmap() = *picture;
        return;
    }
    // This throws only when the clipboard holds neither GIF data nor a picture.
    if (!picture) throw EInvalidGraphic(SInvalidBitmap);
    image.Assign(*picture);
}

}  // namespace vistrel
