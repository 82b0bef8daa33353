// SPDX-License-Identifier: MIT
#include "desktop/clipboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <memory>

#include "base/exceptions.h"
#include "desktop/qt_bitmap.h"

namespace vistrel {

namespace {

QClipboard& Clipboard() {
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (!clipboard) throw Exception("The clipboard is not available");
    return *clipboard;
}

template <typename Reply>
using TReply = std::unique_ptr<Reply, decltype(&std::free)>;

// The selection a clipboard manager owns while it runs.
const char* const ClipboardManagerSelection = "CLIPBOARD_MANAGER";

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

bool OwnsClipboard() { return Clipboard().ownsClipboard(); }

bool ClipboardManagerRunning() {
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (!x11) return false;
    xcb_connection_t* connection = x11->connection();
    const TReply<xcb_intern_atom_reply_t> atom(
        xcb_intern_atom_reply(connection,
                              xcb_intern_atom(connection, true, std::strlen(ClipboardManagerSelection),
                                              ClipboardManagerSelection),
                              nullptr),
        std::free);
    if (!atom || atom->atom == XCB_ATOM_NONE) return false;
    const TReply<xcb_get_selection_owner_reply_t> owner(
        xcb_get_selection_owner_reply(connection, xcb_get_selection_owner(connection, atom->atom), nullptr),
        std::free);
    return owner && owner->owner != XCB_WINDOW_NONE;
}

}  // namespace vistrel
