/*
 * Moves pictures between the program and the system clipboard through Qt's QMimeData. A picture
 * always goes as an image, and a GIF may add its encoded stream under a named format. Saving a GIF
 * offers the stream only when every frame holds encoded data; loading prefers that stream and
 * falls back to the plain image.
 */
#include "platform/qt/clipboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

#include "codecs/gif_image.h"
#include "platform/exceptions.h"
#include "platform/qt/qt_bitmap.h"
#include "platform/streams.h"

namespace vistrel {

namespace {

const std::string GIFClipboardFormat = "GIF Image";

QClipboard& Clipboard() {
    QClipboard* clipboard = QGuiApplication::clipboard();
    // Every entry point below goes through here, so a missing clipboard throws instead of being
    // dereferenced.
    if (!clipboard) throw Exception("The clipboard is not available");
    return *clipboard;
}

bool EveryFrameEncoded(const TGIFImage& image) {
    for (int i = 0; i < image.FrameCount(); ++i)
        if (image.Frame(i).Item()->ImageData.empty()) return false;
    // An image with no frames counts as not encoded, so nothing empty goes under the GIF format.
    return image.FrameCount() > 0;
}

}  // namespace

void ClipboardSetPicture(const TBitmap& picture, const std::vector<TClipboardFormat>& formats) {
    auto data = std::make_unique<QMimeData>();
    data->setImageData(ToQImage(picture));
    for (const TClipboardFormat& format : formats)
        data->setData(QString::fromStdString(format.Name),
                      QByteArray(reinterpret_cast<const char*>(format.Data.data()),
                                 static_cast<qsizetype>(format.Data.size())));
    // The clipboard takes ownership of the data, hence release instead of letting the unique_ptr
    // free it.
    Clipboard().setMimeData(data.release());
}

std::optional<TBitmap> ClipboardPicture() {
    const QMimeData* data = Clipboard().mimeData();
    if (!data || !data->hasImage()) return std::nullopt;
    const QImage image = qvariant_cast<QImage>(data->imageData());
    if (image.isNull()) return std::nullopt;
    return FromQImage(image);
}

std::optional<std::vector<std::uint8_t>> ClipboardFormatData(const std::string& name) {
    const QMimeData* data = Clipboard().mimeData();
    const QString format = QString::fromStdString(name);
    if (!data || !data->hasFormat(format)) return std::nullopt;
    const QByteArray bytes = data->data(format);
    return std::vector<std::uint8_t>(bytes.begin(), bytes.end());
}

void SaveGIFToClipboard(const TGIFImage& image) {
    TBitmap shown;
    image.AssignTo(shown);
    std::vector<TClipboardFormat> formats;
    if (EveryFrameEncoded(image)) {
        TMemoryStream stream;
        image.WriteStream(stream, true);
        formats.push_back({GIFClipboardFormat, stream.TakeBytes()});
    }
    ClipboardSetPicture(shown, formats);
}

void LoadGIFFromClipboard(TGIFImage& image) {
    const std::optional<TBitmap> picture = ClipboardPicture();
    if (const auto gif = ClipboardFormatData(GIFClipboardFormat)) {
        TMemoryStream stream(std::move(*gif));
        // The data begins with the stream's 32-bit little-endian length, which is handed to
        // ReadStream.
        const std::uint32_t length = stream.ReadDWordLE();
        image.ReadStream(length, stream, false);
        image.SetFrameIndex(0);
        // The clipboard's picture replaces the first frame's decoded bitmap.
        if (picture && image.FrameCount() > 0) image.Frame(0).GetBitmap() = *picture;
        return;
    }
    if (!picture) throw EInvalidGraphic(SInvalidBitmap);
    image.Assign(*picture);
}

}  // namespace vistrel
