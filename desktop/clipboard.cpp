#include "desktop/clipboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

#include "base/exceptions.h"
#include "desktop/qt_bitmap.h"

namespace vistrel {

namespace {

QClipboard& Clipboard() {
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (!clipboard) throw Exception("The clipboard is not available");
    return *clipboard;
}

}  // namespace

void ClipboardSetPicture(const TBitmap& picture, const std::vector<TClipboardFormat>& formats) {
    auto data = std::make_unique<QMimeData>();
    data->setImageData(ToQImage(picture));
    for (const TClipboardFormat& format : formats)
        data->setData(QString::fromStdString(format.Name), QByteArray(reinterpret_cast<const char*>(format.Data.data()),
                                                                      static_cast<qsizetype>(format.Data.size())));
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

}  // namespace vistrel
