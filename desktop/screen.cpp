// SPDX-License-Identifier: MIT
#include "desktop/screen.h"

#include <QBackingStore>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QPainter>
#include <QScreen>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <new>
#include <optional>

#include <sys/ipc.h>
#include <sys/mman.h>
#include <sys/shm.h>
#include <unistd.h>
#include <xcb/shm.h>
#include <xcb/xcb.h>

#include "base/exceptions.h"
#include "desktop/screenshot_portal.h"
#include "desktop/session.h"
#include "desktop/window_manager.h"

namespace vistrel {

namespace {

// The pixel layout a grab copies without conversion: 32 bits per pixel, blue first in memory,
// as Qt's RGB32 on a little-endian machine.
constexpr std::uint8_t GrabBitsPerPixel = 32;
constexpr std::uint8_t MinGrabDepth = 24;
constexpr std::uint32_t OpaqueAlpha = 0xff000000u;

const char* const SNoX11 =
    QT_TRANSLATE_NOOP("Screen", "Не удалось сделать снимок экрана: программа не подключена к X-серверу.");
const char* const SUnsupportedScreen = QT_TRANSLATE_NOOP(
    "Screen",
    "Не удалось сделать снимок экрана: экран с таким форматом точек (глубина %1, %2 бит на точку) не поддерживается.");
const char* const SGrabFailed =
    QT_TRANSLATE_NOOP("Screen", "Не удалось сделать снимок экрана: X-сервер не отдал изображение.");

// A failed grab, in the user's language.
[[noreturn]] void Fail(const char* message) {
    throw EScreenGrabError(QCoreApplication::translate("Screen", message).toStdString());
}

int ToDevice(qreal logical, qreal ratio) { return static_cast<int>(std::lround(logical * ratio)); }

struct TX11Screen {
    xcb_connection_t* Connection;
    xcb_window_t Root;
};

std::optional<TX11Screen> X11Screen() {
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (!x11) return std::nullopt;
    xcb_connection_t* connection = x11->connection();
    return TX11Screen{connection, xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root};
}

template <typename Reply>
using TReply = std::unique_ptr<Reply, decltype(&std::free)>;

// The root window's size now: RandR may have changed it since the connection was made.
QRect RootRect(const TX11Screen& x11) {
    const TReply<xcb_get_geometry_reply_t> geometry(
        xcb_get_geometry_reply(x11.Connection, xcb_get_geometry(x11.Connection, x11.Root), nullptr), &std::free);
    if (!geometry) Fail(SGrabFailed);
    return QRect(0, 0, geometry->width, geometry->height);
}

std::uint8_t BitsPerPixel(xcb_connection_t* connection, std::uint8_t depth) {
    const xcb_setup_t* setup = xcb_get_setup(connection);
    for (auto format = xcb_setup_pixmap_formats_iterator(setup); format.rem; xcb_format_next(&format))
        if (format.data->depth == depth) return format.data->bits_per_pixel;
    return 0;
}

void CheckPixelLayout(xcb_connection_t* connection, std::uint8_t depth) {
    const std::uint8_t bits = BitsPerPixel(connection, depth);
    const bool lsbFirst = xcb_get_setup(connection)->image_byte_order == XCB_IMAGE_ORDER_LSB_FIRST;
    if (depth < MinGrabDepth || bits != GrabBitsPerPixel || !lsbFirst || Q_BYTE_ORDER != Q_LITTLE_ENDIAN)
        throw EScreenGrabError(
            QCoreApplication::translate("Screen", SUnsupportedScreen).arg(depth).arg(bits).toStdString());
}

// Pixels read from the server by grabs, for the tests.
std::uint64_t PixelsRead = 0;

// The server's pixels are read a band of rows at a time through one small buffer, used again for
// each band. On a virtual machine every first touch of a page of memory costs tens of
// microseconds, on either side of the connection: a whole screen's worth of fresh buffers cost
// more than the copying itself.
constexpr std::size_t BandBytes = std::size_t{1} << 20;

std::size_t RowBytes(int width) { return std::size_t(width) * 4; }

int BandRows(const QRect& part) {
    return std::clamp(static_cast<int>(BandBytes / RowBytes(part.width())), 1, part.height());
}

// Rows as the server sends them into the image from `firstRow` on, made opaque.
void CopyBand(const std::uint8_t* band, int rows, QImage& image, int firstRow) {
    const auto* source = reinterpret_cast<const std::uint32_t*>(band);
    for (int y = 0; y < rows; ++y, source += image.width()) {
        auto* target = reinterpret_cast<std::uint32_t*>(image.scanLine(firstRow + y));
        for (int x = 0; x < image.width(); ++x) target[x] = source[x] | OpaqueAlpha;
    }
}

struct TMapping {
    void* Memory;
    std::size_t Bytes;
};

// A picture in memory of its own, in huge pages where the system gives them, for the same reason.
QImage NewImage(const QSize& size) {
    auto mapping = std::make_unique<TMapping>(TMapping{nullptr, RowBytes(size.width()) * size.height()});
    mapping->Memory = mmap(nullptr, mapping->Bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapping->Memory == MAP_FAILED) throw std::bad_alloc();
    madvise(mapping->Memory, mapping->Bytes, MADV_HUGEPAGE);  // a request only
    const auto release = [](void* info) {
        const std::unique_ptr<TMapping> mapping(static_cast<TMapping*>(info));
        munmap(mapping->Memory, mapping->Bytes);
    };
    auto* pixels = static_cast<uchar*>(mapping->Memory);
    return QImage(pixels, size.width(), size.height(), static_cast<qsizetype>(RowBytes(size.width())),
                  QImage::Format_RGB32, release, mapping.release());
}

bool SharedMemoryPresent(xcb_connection_t* connection) {
    const xcb_query_extension_reply_t* shm = xcb_get_extension_data(connection, &xcb_shm_id);
    return shm && shm->present;
}

// A segment of our memory that the server has attached while the object lives; none where the
// server cannot attach it (it runs on another machine, or the system has no System V memory).
class TSharedSegment {
public:
    TSharedSegment(xcb_connection_t* connection, std::size_t bytes) : FConnection(connection) {
        const int id = shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600);
        if (id < 0) return;
        void* memory = shmat(id, nullptr, 0);
        FSegment = xcb_generate_id(connection);
        xcb_generic_error_t* error =
            memory == reinterpret_cast<void*>(-1)
                ? nullptr
                : xcb_request_check(connection, xcb_shm_attach_checked(connection, FSegment, id, false));
        // Freed by the system once both sides have let go of it.
        shmctl(id, IPC_RMID, nullptr);
        if (memory == reinterpret_cast<void*>(-1)) return;
        FMemory = static_cast<std::uint8_t*>(memory);
        if (error) std::free(error);
        FAttached = !error;
    }
    ~TSharedSegment() {
        if (FAttached) xcb_shm_detach(FConnection, FSegment);
        if (FMemory) shmdt(FMemory);
    }
    TSharedSegment(const TSharedSegment&) = delete;
    TSharedSegment& operator=(const TSharedSegment&) = delete;

    bool Attached() const { return FAttached; }
    xcb_shm_seg_t Id() const { return FSegment; }
    const std::uint8_t* Data() const { return FMemory; }

private:
    xcb_connection_t* FConnection;
    std::uint8_t* FMemory = nullptr;
    xcb_shm_seg_t FSegment = 0;
    bool FAttached = false;
};

// Through shared memory: the server writes the pixels where we read them, not into the socket.
// False where the server cannot share memory with us.
bool ReadRootShared(const TX11Screen& x11, const QRect& part, QImage& image) {
    if (!SharedMemoryPresent(x11.Connection)) return false;
    const int bandRows = BandRows(part);
    const TSharedSegment segment(x11.Connection, RowBytes(part.width()) * bandRows);
    if (!segment.Attached()) return false;
    for (int top = 0; top < part.height(); top += bandRows) {
        const int rows = std::min(bandRows, part.height() - top);
        const auto cookie = xcb_shm_get_image(x11.Connection, x11.Root, part.x(), part.y() + top, part.width(), rows,
                                              ~0u, XCB_IMAGE_FORMAT_Z_PIXMAP, segment.Id(), 0);
        const TReply<xcb_shm_get_image_reply_t> reply(xcb_shm_get_image_reply(x11.Connection, cookie, nullptr),
                                                      &std::free);
        if (!reply) return false;
        CheckPixelLayout(x11.Connection, reply->depth);
        if (reply->size < RowBytes(part.width()) * rows) Fail(SGrabFailed);
        CopyBand(segment.Data(), rows, image, top);
    }
    return true;
}

void ReadRootOverSocket(const TX11Screen& x11, const QRect& part, QImage& image) {
    const int bandRows = BandRows(part);
    for (int top = 0; top < part.height(); top += bandRows) {
        const int rows = std::min(bandRows, part.height() - top);
        const auto cookie = xcb_get_image(x11.Connection, XCB_IMAGE_FORMAT_Z_PIXMAP, x11.Root, part.x(), part.y() + top,
                                          part.width(), rows, ~0u);
        const TReply<xcb_get_image_reply_t> reply(xcb_get_image_reply(x11.Connection, cookie, nullptr), &std::free);
        if (!reply) Fail(SGrabFailed);
        CheckPixelLayout(x11.Connection, reply->depth);
        if (static_cast<std::size_t>(xcb_get_image_data_length(reply.get())) < RowBytes(part.width()) * rows)
            Fail(SGrabFailed);
        CopyBand(xcb_get_image_data(reply.get()), rows, image, top);
    }
}

// A part of the root window, which must lie inside it.
QImage ReadRoot(const TX11Screen& x11, const QRect& part) {
    PixelsRead += std::uint64_t(part.width()) * part.height();
    QImage image = NewImage(part.size());
    if (!ReadRootShared(x11, part, image)) ReadRootOverSocket(x11, part, image);
    return image;
}

QImage BlackImage(const QSize& size) {
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::black);
    return image;
}

// Only the pixels asked for are read from the server.
QImage GrabX11(const QRect& deviceRect) {
    const std::optional<TX11Screen> x11 = X11Screen();
    if (!x11) Fail(SNoX11);
    const QRect part = deviceRect & RootRect(*x11);
    if (part == deviceRect) return ReadRoot(*x11, part);
    QImage image = BlackImage(deviceRect.size());
    if (!part.isEmpty()) QPainter(&image).drawImage(part.topLeft() - deviceRect.topLeft(), ReadRoot(*x11, part));
    return image;
}

// The portal's picture covers the compositor's layout at its highest output scale, in the
// outputs' own pixels; XWayland places windows in that layout at scale 1, the root window's size.
TDesktopPicture GrabThroughPortal() {
    QImage image = PortalScreenshot();
    image.convertTo(QImage::Format_RGB32);  // in place where the depth allows
    image.setDevicePixelRatio(1);
    const std::optional<TX11Screen> x11 = X11Screen();
    const QSize desktop = x11 ? RootRect(*x11).size() : image.size();
    return {std::move(image), desktop};
}

// Rounded towards minus infinity, also for places left of or above the desktop.
std::int64_t FloorDivide(std::int64_t dividend, std::int64_t divisor) {
    return dividend >= 0 ? dividend / divisor : -((-dividend + divisor - 1) / divisor);
}

// Where a desktop edge lies in a picture of `picture` pixels over `desktop` ones: the nearest
// picture edge, halves rounded up. Exact in integers, so that no edge depends on the order of
// operations.
int PictureEdge(int edge, int desktop, int picture) {
    if (desktop == picture || desktop <= 0) return edge;
    return static_cast<int>(FloorDivide(2 * std::int64_t(edge) * picture + desktop, 2 * std::int64_t(desktop)));
}

// The picture pixel under the centre of a device pixel.
int PictureCentre(int pixel, int desktop, int picture) {
    if (desktop == picture || desktop <= 0) return pixel;
    return static_cast<int>(FloorDivide((2 * std::int64_t(pixel) + 1) * picture, 2 * std::int64_t(desktop)));
}

// Where X has put a window's client area on the desktop. Qt's logical position of a window is
// rounded when the scale does not divide the frame's size, and differs from the device position
// on monitors of their own scale; X knows the exact pixel.
std::optional<QPoint> NativeOrigin(const QWidget* window) {
    const std::optional<TX11Screen> x11 = X11Screen();
    if (!x11 || !window->internalWinId()) return std::nullopt;
    const auto cookie =
        xcb_translate_coordinates(x11->Connection, static_cast<xcb_window_t>(window->internalWinId()), x11->Root, 0, 0);
    const TReply<xcb_translate_coordinates_reply_t> reply(
        xcb_translate_coordinates_reply(x11->Connection, cookie, nullptr), &std::free);
    if (!reply) return std::nullopt;
    return QPoint(reply->dst_x, reply->dst_y);
}

}  // namespace

const void* PrepareWindowMemory(QWidget* widget, const void* prepared) {
    QBackingStore* store = widget->window()->backingStore();
    const auto* image = store ? dynamic_cast<const QImage*>(store->paintDevice()) : nullptr;
    if (!image || image->isNull() || image->constBits() == prepared) return prepared;
    const auto page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
    const auto start = reinterpret_cast<std::uintptr_t>(image->constBits()) & ~(page - 1);
    const auto end = reinterpret_cast<std::uintptr_t>(image->constBits()) + image->sizeInBytes();
    // A request only: older systems refuse it, and then the pages come as they are touched.
    madvise(reinterpret_cast<void*>(start), end - start, MADV_POPULATE_WRITE);
    return image->constBits();
}

qreal ScreenPixelRatio() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->devicePixelRatio() : 1;
}

qreal TDesktopPicture::Scale() const { return Desktop.width() > 0 ? qreal(Image.width()) / Desktop.width() : 1; }

QRect TDesktopPicture::PictureRect(const QRect& deviceRect) const {
    const int left = PictureEdge(deviceRect.x(), Desktop.width(), Image.width());
    const int top = PictureEdge(deviceRect.y(), Desktop.height(), Image.height());
    const int right = PictureEdge(deviceRect.x() + deviceRect.width(), Desktop.width(), Image.width());
    const int bottom = PictureEdge(deviceRect.y() + deviceRect.height(), Desktop.height(), Image.height());
    return QRect(left, top, right - left, bottom - top);
}

QPoint TDesktopPicture::PicturePixel(const QPoint& device) const {
    return QPoint(PictureCentre(device.x(), Desktop.width(), Image.width()),
                  PictureCentre(device.y(), Desktop.height(), Image.height()));
}

std::uint64_t GrabPixelsRead() { return PixelsRead; }

QSize DesktopSize() {
    const std::optional<TX11Screen> x11 = X11Screen();
    if (!x11) Fail(SNoX11);
    return RootRect(*x11).size();
}

QImage TDesktopPicture::Part(const QRect& deviceRect) const {
    const QRect source = PictureRect(deviceRect);
    QImage part = BlackImage(source.size());
    QPainter painter(&part);
    painter.drawImage(QPoint(0, 0), Image, source);
    return part;
}

TDesktopPicture GrabScreen() {
    if (IsWaylandSession()) return GrabThroughPortal();
    const std::optional<TX11Screen> x11 = X11Screen();
    if (!x11) Fail(SNoX11);
    QImage image = GrabX11(RootRect(*x11));
    const QSize desktop = image.size();
    return {std::move(image), desktop};
}

QImage GrabScreenRect(const QRect& deviceRect) {
    if (!IsWaylandSession()) return GrabX11(deviceRect);
    return GrabThroughPortal().Part(deviceRect);
}

QPoint WidgetToDevice(const QWidget* widget, const QPoint& logical) {
    const qreal ratio = widget->devicePixelRatioF();
    const QWidget* window = widget->window();
    if (const std::optional<QPoint> origin = NativeOrigin(window)) {
        // Inside its window a widget lies at whole logical pixels, exact at any scale.
        const QPointF inWindow = widget->mapTo(window, QPointF(logical));
        return *origin + QPoint(ToDevice(inWindow.x(), ratio), ToDevice(inWindow.y(), ratio));
    }
    const QPointF global = widget->mapToGlobal(QPointF(logical));
    return QPoint(ToDevice(global.x(), ratio), ToDevice(global.y(), ratio));
}

QRect WidgetRectToDevice(const QWidget* widget, const QRect& logical) {
    const QPoint topLeft = WidgetToDevice(widget, logical.topLeft());
    const QPoint end = WidgetToDevice(widget, logical.topLeft() + QPoint(logical.width(), logical.height()));
    return QRect(topLeft, QSize(end.x() - topLeft.x(), end.y() - topLeft.y()));
}

TWindowMoveWatch::TWindowMoveWatch(const QWidget* window, std::function<void()> moved)
    : FWindow(window),
      FMoved(std::move(moved)),
      FFrameExtents(X11Atom("_NET_FRAME_EXTENTS")) {
    QCoreApplication::instance()->installNativeEventFilter(this);
}

TWindowMoveWatch::~TWindowMoveWatch() { QCoreApplication::instance()->removeNativeEventFilter(this); }

bool TWindowMoveWatch::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) {
    if (eventType != "xcb_generic_event_t" || !FWindow->internalWinId()) return false;
    const auto window = static_cast<xcb_window_t>(FWindow->internalWinId());
    // The window manager's own notices of a move are sent events, with the high bit set.
    switch (static_cast<const xcb_generic_event_t*>(message)->response_type & ~0x80) {
    case XCB_CONFIGURE_NOTIFY:
        if (static_cast<const xcb_configure_notify_event_t*>(message)->window == window) FMoved();
        break;
    case XCB_REPARENT_NOTIFY:
        if (static_cast<const xcb_reparent_notify_event_t*>(message)->window == window) FMoved();
        break;
    case XCB_PROPERTY_NOTIFY: {
        const auto* property = static_cast<const xcb_property_notify_event_t*>(message);
        if (property->window == window && property->atom == FFrameExtents) FMoved();
        break;
    }
    default: break;
    }
    return false;
}

}  // namespace vistrel
