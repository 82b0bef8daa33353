// SPDX-License-Identifier: MIT
#include "desktop/clipboard.h"

#include <QBuffer>
#include <QClipboard>
#include <QGuiApplication>
#include <QHash>
#include <QImage>
#include <QMimeData>

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <memory>

#include "base/exceptions.h"
#include "desktop/qt_bitmap.h"

namespace vistrel {

namespace {

// Returns the application's clipboard; when QGuiApplication::clipboard() gives null, it throws
// instead, so every caller below can use the result directly.
QClipboard& Clipboard() {
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (!clipboard) throw Exception("The clipboard is not available");
    return *clipboard;
}

// An xcb reply held by a unique_ptr that releases it with std::free, because xcb replies are
// allocated with malloc and the caller must free them.
template <typename Reply>
using TReply = std::unique_ptr<Reply, decltype(&std::free)>;

// The selection a clipboard manager owns while it runs.
const char* const ClipboardManagerSelection = "CLIPBOARD_MANAGER";

// The key under which the caller's prewritten PNG is cached.
const QString PNGType = QStringLiteral("image/png");
// What Qt asks for when another Qt program pastes; it would take PNG.
const QString QtImageType = QStringLiteral("application/x-qt-image");
// The prefix shared by the image MIME types. Cutting its length off a type gives the writer's
// name: "image/bmp" gives "bmp".
const QString ImageTypes = QStringLiteral("image/");

// Counts each encoding done by Written over every picture put on the clipboard since start;
// ClipboardPicturesWritten reads it.
std::size_t PicturesWritten = 0;

// The picture's files by type. A program that pastes asks the owner for the bytes at every
// paste, and Qt would write the picture anew each time: a 4K screen took half a second.
class TPictureData : public QMimeData {
public:
    // setImageData makes Qt offer the image types. The caller's PNG goes straight into the cache,
    // so a PNG paste never encodes.
    TPictureData(const QImage& picture, QByteArray png) {
        setImageData(picture);
        FFiles.insert(PNGType, std::move(png));
    }

protected:
    // Only byte requests for Qt's own image type or for an image/ type are answered from the
    // cache, and Qt's type gets the PNG bytes. Every other request, such as one for a QImage or
    // for one of our own formats, goes to QMimeData.
    QVariant retrieveData(const QString& type, QMetaType wanted) const override {
        if (wanted.id() == QMetaType::QByteArray && (type == QtImageType || type.startsWith(ImageTypes)))
            return File(type == QtImageType ? PNGType : type);
        return QMimeData::retrieveData(type, wanted);
    }

private:
    // On a cache miss the type is written once and stored. A second paste of image/bmp returns the
    // stored bytes and leaves PicturesWritten unchanged.
    QByteArray File(const QString& type) const {
        auto file = FFiles.constFind(type);
        if (file == FFiles.cend()) file = FFiles.insert(type, Written(type));
        return *file;
    }

    // As Qt writes a type it is asked for: the writer named by the type's second part.
    QByteArray Written(const QString& type) const {
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        // The writer name is upper-cased: "image/bmp" asks QImage::save for "BMP". Whatever save
        // leaves in bytes, even nothing, is what gets cached.
        qvariant_cast<QImage>(imageData()).save(&buffer, type.mid(ImageTypes.size()).toLatin1().toUpper());
        ++PicturesWritten;
        return bytes;
    }

    // Mutable because retrieveData, and so File, are const.
    mutable QHash<QString, QByteArray> FFiles;
};

}  // namespace

void ClipboardSetPicture(const TBitmap& picture, QByteArray png, const std::vector<TClipboardFormat>& formats) {
    auto data = std::make_unique<TPictureData>(ToQImage(picture), std::move(png));
    for (const TClipboardFormat& format : formats)
        data->setData(QString::fromStdString(format.Name), QByteArray(reinterpret_cast<const char*>(format.Data.data()),
                                                                      static_cast<qsizetype>(format.Data.size())));
    // In C++17 Clipboard() is evaluated before data.release(). If it throws, the unique_ptr still
    // owns the data and deletes it. Otherwise the clipboard takes ownership.
    Clipboard().setMimeData(data.release());
}

// Gives nullopt when there is no data, no image, or an image that converts to a null QImage.
// Otherwise the image is converted by FromQImage.
std::optional<TBitmap> ClipboardPicture() {
    const QMimeData* data = Clipboard().mimeData();
    if (!data || !data->hasImage()) return std::nullopt;
    const QImage image = qvariant_cast<QImage>(data->imageData());
    if (image.isNull()) return std::nullopt;
    return FromQImage(image);
}

// A present format with no bytes gives an empty vector, not nullopt.
std::optional<std::vector<std::uint8_t>> ClipboardFormatData(const std::string& name) {
    const QMimeData* data = Clipboard().mimeData();
    const QString format = QString::fromStdString(name);
    if (!data || !data->hasFormat(format)) return std::nullopt;
    const QByteArray bytes = data->data(format);
    return std::vector<std::uint8_t>(bytes.begin(), bytes.end());
}

std::size_t ClipboardPicturesWritten() { return PicturesWritten; }

bool OwnsClipboard() { return Clipboard().ownsClipboard(); }

// Asks the X server whether any window owns the CLIPBOARD_MANAGER selection. Without the X11
// native interface, as under Wayland, the answer is false.
bool ClipboardManagerRunning() {
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (!x11) return false;
    xcb_connection_t* connection = x11->connection();
    // only_if_exists is true, so the atom is not created. A name nobody interned comes back as
    // XCB_ATOM_NONE, meaning no manager ever claimed it.
    const TReply<xcb_intern_atom_reply_t> atom(
        xcb_intern_atom_reply(
            connection,
            xcb_intern_atom(connection, true, std::strlen(ClipboardManagerSelection), ClipboardManagerSelection),
            nullptr),
        std::free);
    // A null reply (an X error) also reads as no manager.
    if (!atom || atom->atom == XCB_ATOM_NONE) return false;
    const TReply<xcb_get_selection_owner_reply_t> owner(
        xcb_get_selection_owner_reply(connection, xcb_get_selection_owner(connection, atom->atom), nullptr), std::free);
    // The selection counts as owned only when the reply names a window.
    return owner && owner->owner != XCB_WINDOW_NONE;
}

}  // namespace vistrel
