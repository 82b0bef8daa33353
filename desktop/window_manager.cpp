// SPDX-License-Identifier: MIT
#include "desktop/window_manager.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QEvent>
#include <QList>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <xcb/xcb.h>

#include "desktop/sway_ipc.h"

namespace vistrel {

namespace {

// Ample for a working window manager; one that hangs must not hang the program with it.
constexpr int WindowManagerPatienceMs = 2000;
constexpr int PollIntervalMs = 2;

// The source indication of a pager in _NET_ACTIVE_WINDOW: window managers give such a request
// the focus without their focus-stealing prevention.
constexpr std::uint32_t SourcePager = 2;

// The pointer buttons in the state of a pointer query.
constexpr std::uint16_t PointerButtonsMask = XCB_KEY_BUT_MASK_BUTTON_1 | XCB_KEY_BUT_MASK_BUTTON_2 |
                                             XCB_KEY_BUT_MASK_BUTTON_3 | XCB_KEY_BUT_MASK_BUTTON_4 |
                                             XCB_KEY_BUT_MASK_BUTTON_5;

// _MOTIF_WM_HINTS: which of flags, functions and decorations are given, and their bits.
constexpr std::uint32_t MwmHintsFunctions = 1 << 0;
constexpr std::uint32_t MwmHintsDecorations = 1 << 1;
constexpr std::uint32_t MwmFuncResize = 1 << 1;
constexpr std::uint32_t MwmFuncMove = 1 << 2;
constexpr std::uint32_t MwmFuncMinimize = 1 << 3;
constexpr std::uint32_t MwmFuncMaximize = 1 << 4;
constexpr std::uint32_t MwmFuncClose = 1 << 5;
constexpr std::uint32_t MwmDecorBorder = 1 << 1;
constexpr std::uint32_t MwmDecorResizeHandle = 1 << 2;
constexpr std::uint32_t MwmDecorTitle = 1 << 3;
constexpr std::uint32_t MwmDecorMenu = 1 << 4;
constexpr std::uint32_t MwmDecorMinimize = 1 << 5;
constexpr std::uint32_t MwmDecorMaximize = 1 << 6;

// WM_HINTS: the flag that says the initial state is given, and the state of a window shown as it is.
constexpr std::uint32_t WmHintsStateFlag = 1 << 1;
constexpr std::uint32_t WmNormalState = 1;
constexpr int WmHintsFlagsItem = 0;
constexpr int WmHintsStateItem = 2;
constexpr int WmHintsItems = 9;

struct TMotifWmHints {
    std::uint32_t Flags, Functions, Decorations, InputMode, Status;
};

template <typename T>
using TReply = std::unique_ptr<T, decltype(&std::free)>;

// A top-level window as X knows it, with the connection Qt talks to X through.
struct TX11Window {
    xcb_connection_t* Connection;
    xcb_window_t Root;
    xcb_window_t Window;
};

std::optional<TX11Window> X11Window(const QWidget* window) {
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (!x11 || !window->internalWinId()) return std::nullopt;
    xcb_connection_t* connection = x11->connection();
    return TX11Window{connection, xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root,
                      static_cast<xcb_window_t>(window->internalWinId())};
}

xcb_atom_t Atom(xcb_connection_t* connection, const char* name) {
    const TReply<xcb_intern_atom_reply_t> reply(
        xcb_intern_atom_reply(connection, xcb_intern_atom(connection, false, std::strlen(name), name), nullptr),
        &std::free);
    return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
}

// The window's ancestor that is a child of the root: the window manager's frame, or the window
// itself where nothing frames it.
xcb_window_t TopLevel(const TX11Window& x, xcb_window_t window) {
    for (;;) {
        xcb_generic_error_t* error = nullptr;
        const TReply<xcb_query_tree_reply_t> tree(
            xcb_query_tree_reply(x.Connection, xcb_query_tree(x.Connection, window), &error), &std::free);
        std::free(error);
        if (!tree || tree->parent == x.Root || tree->parent == XCB_WINDOW_NONE) return window;
        window = tree->parent;
    }
}

bool Viewable(const TX11Window& x, xcb_window_t window) {
    xcb_generic_error_t* error = nullptr;
    const TReply<xcb_get_window_attributes_reply_t> attributes(
        xcb_get_window_attributes_reply(x.Connection, xcb_get_window_attributes(x.Connection, window), &error),
        &std::free);
    // A frame that the window manager has destroyed is off the screen as well.
    std::free(error);
    return attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
}

// Asks X from the event loop until the condition holds or the window manager has had time enough,
// then calls `then`, unless the context has gone by then.
void PollUntil(QObject* context, std::function<bool()> done, std::function<void()> then) {
    auto* timer = new QTimer(context);
    const QDeadlineTimer deadline(WindowManagerPatienceMs);
    QObject::connect(timer, &QTimer::timeout, context,
                     [timer, deadline, done = std::move(done), then = std::move(then)] {
                         if (!done() && !deadline.hasExpired()) return;
                         timer->stop();
                         timer->deleteLater();
                         then();
                     });
    timer->start(PollIntervalMs);
}

bool HasFocus(const TX11Window& x) {
    const TReply<xcb_get_input_focus_reply_t> focus(
        xcb_get_input_focus_reply(x.Connection, xcb_get_input_focus(x.Connection), nullptr), &std::free);
    return focus && focus->focus == x.Window;
}

// The first `count` 32-bit items of a property; fewer where the property holds fewer, none where
// it is not set.
std::vector<std::uint32_t> Items(const TX11Window& x, xcb_window_t window, xcb_atom_t property, xcb_atom_t type,
                                 std::uint32_t count) {
    const TReply<xcb_get_property_reply_t> reply(
        xcb_get_property_reply(x.Connection, xcb_get_property(x.Connection, false, window, property, type, 0, count),
                               nullptr),
        &std::free);
    if (!reply || reply->format != 32) return {};
    const auto* first = static_cast<const std::uint32_t*>(xcb_get_property_value(reply.get()));
    const auto held = std::min<std::size_t>(xcb_get_property_value_length(reply.get()) / 4, count);
    return std::vector<std::uint32_t>(first, first + held);
}

std::uint32_t Cardinal(const TX11Window& x, xcb_window_t window, xcb_atom_t property, xcb_atom_t type) {
    const std::vector<std::uint32_t> items = Items(x, window, property, type, 1);
    return items.empty() ? 0 : items.front();
}

// The time of the user's last action in the window, which Qt keeps on the window or on the
// window it names for that.
xcb_timestamp_t UserTime(const TX11Window& x) {
    const xcb_window_t holder = Cardinal(x, x.Window, Atom(x.Connection, "_NET_WM_USER_TIME_WINDOW"), XCB_ATOM_WINDOW);
    const xcb_timestamp_t time =
        Cardinal(x, holder ? holder : x.Window, Atom(x.Connection, "_NET_WM_USER_TIME"), XCB_ATOM_CARDINAL);
    return time ? time : xcb_timestamp_t(XCB_TIME_CURRENT_TIME);
}

// Asks for the window to be mapped as it is, not minimised. Minimising writes the minimised state
// into WM_HINTS and nothing takes it out when the window manager restores the window: mapped anew,
// the window would go straight back to the task bar.
void MapNormal(const TX11Window& x) {
    std::vector<std::uint32_t> hints = Items(x, x.Window, XCB_ATOM_WM_HINTS, XCB_ATOM_WM_HINTS, WmHintsItems);
    hints.resize(WmHintsItems);
    hints[WmHintsFlagsItem] |= WmHintsStateFlag;
    hints[WmHintsStateItem] = WmNormalState;
    xcb_change_property(x.Connection, XCB_PROP_MODE_REPLACE, x.Window, XCB_ATOM_WM_HINTS, XCB_ATOM_WM_HINTS, 32,
                        WmHintsItems, hints.data());
}

// Whether X has given the window the focus and Qt knows it. Hiding made the window inactive for
// Qt at once, but X may hand the focus back before Qt has seen it go: then Qt sees no change of
// focus and would leave the window inactive.
bool FocusTaken(QWidget* window, const TX11Window& x) {
    if (!HasFocus(x)) return false;
    if (QGuiApplication::focusWindow() == window->windowHandle() && !window->isActiveWindow())
        QApplication::setActiveWindow(window);
    return window->isActiveWindow();
}

void RequestActivation(const TX11Window& x) {
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = x.Window;
    message.type = Atom(x.Connection, "_NET_ACTIVE_WINDOW");
    message.data.data32[0] = SourcePager;
    message.data.data32[1] = UserTime(x);
    message.data.data32[2] = XCB_WINDOW_NONE;  // a pager has no active window of its own
    xcb_send_event(x.Connection, false, x.Root,
                   XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                   reinterpret_cast<const char*>(&message));
    xcb_flush(x.Connection);
}

QRect Geometry(const TX11Window& x, xcb_window_t window) {
    const TReply<xcb_get_geometry_reply_t> geometry(
        xcb_get_geometry_reply(x.Connection, xcb_get_geometry(x.Connection, window), nullptr), &std::free);
    if (!geometry) return {};
    const int border = geometry->border_width;
    return QRect(geometry->x, geometry->y, geometry->width + 2 * border, geometry->height + 2 * border);
}

QPoint RootPosition(const TX11Window& x, xcb_window_t window) {
    const TReply<xcb_translate_coordinates_reply_t> position(
        xcb_translate_coordinates_reply(x.Connection, xcb_translate_coordinates(x.Connection, window, x.Root, 0, 0),
                                        nullptr),
        &std::free);
    return position ? QPoint(position->dst_x, position->dst_y) : QPoint();
}

QMargins Between(const QRect& outer, const QRect& inner) {
    return QMargins(inner.left() - outer.left(), inner.top() - outer.top(), outer.right() - inner.right(),
                    outer.bottom() - inner.bottom());
}

// The frame that the window manager says it puts round the window (_NET_FRAME_EXTENTS: left,
// right, top, bottom); none where it says nothing.
QMargins DeclaredFrame(const TX11Window& x) {
    constexpr std::uint32_t Sides = 4;
    const std::vector<std::uint32_t> side =
        Items(x, x.Window, Atom(x.Connection, "_NET_FRAME_EXTENTS"), XCB_ATOM_CARDINAL, Sides);
    if (side.size() < Sides) return {};
    return QMargins(int(side[0]), int(side[2]), int(side[1]), int(side[3]));
}

// What the flags ask for: a caption, its buttons, and a frame the user may resize.
struct TWindowChrome {
    bool Caption, Menu, Minimize, Maximize, Close, Resizable;
};

TWindowChrome ChromeOf(const QWidget* window) {
    const Qt::WindowFlags flags = window->windowFlags();
    const bool customized = flags.testFlag(Qt::CustomizeWindowHint);
    return {!customized || flags.testFlag(Qt::WindowTitleHint), flags.testFlag(Qt::WindowSystemMenuHint),
            flags.testFlag(Qt::WindowMinimizeButtonHint),       flags.testFlag(Qt::WindowMaximizeButtonHint),
            flags.testFlag(Qt::WindowCloseButtonHint),          window->minimumSize() != window->maximumSize()};
}

TMotifWmHints MotifHints(const TWindowChrome& chrome) {
    TMotifWmHints hints{MwmHintsFunctions | MwmHintsDecorations, MwmFuncMove, 0, 0, 0};
    if (chrome.Resizable) hints.Functions |= MwmFuncResize;
    if (chrome.Minimize) hints.Functions |= MwmFuncMinimize;
    if (chrome.Maximize) hints.Functions |= MwmFuncMaximize;
    if (chrome.Close) hints.Functions |= MwmFuncClose;
    if (!chrome.Caption) return hints;
    hints.Decorations = MwmDecorBorder | MwmDecorTitle;
    if (chrome.Resizable) hints.Decorations |= MwmDecorResizeHandle;
    if (chrome.Menu) hints.Decorations |= MwmDecorMenu;
    if (chrome.Minimize) hints.Decorations |= MwmDecorMinimize;
    if (chrome.Maximize) hints.Decorations |= MwmDecorMaximize;
    return hints;
}

QList<xcb_atom_t> AllowedActions(const TX11Window& x, const TWindowChrome& chrome) {
    QList<const char*> names{"_NET_WM_ACTION_MOVE"};
    if (chrome.Resizable) names << "_NET_WM_ACTION_RESIZE";
    if (chrome.Minimize) names << "_NET_WM_ACTION_MINIMIZE";
    if (chrome.Maximize)
        names << "_NET_WM_ACTION_MAXIMIZE_HORZ"
              << "_NET_WM_ACTION_MAXIMIZE_VERT";
    if (chrome.Close) names << "_NET_WM_ACTION_CLOSE";
    QList<xcb_atom_t> atoms;
    for (const char* name : names) atoms << Atom(x.Connection, name);
    return atoms;
}

void ApplyWindowHints(const QWidget* window) {
    const std::optional<TX11Window> x = X11Window(window);
    if (!x) return;
    const TWindowChrome chrome = ChromeOf(window);
    const TMotifWmHints motif = MotifHints(chrome);
    const xcb_atom_t motifAtom = Atom(x->Connection, "_MOTIF_WM_HINTS");
    xcb_change_property(x->Connection, XCB_PROP_MODE_REPLACE, x->Window, motifAtom, motifAtom, 32,
                        sizeof motif / sizeof(std::uint32_t), &motif);
    // Window managers keep this list themselves once they manage the window; it says what the
    // window asks for until then, and to those that read it.
    const QList<xcb_atom_t> actions = AllowedActions(*x, chrome);
    xcb_change_property(x->Connection, XCB_PROP_MODE_REPLACE, x->Window, Atom(x->Connection, "_NET_WM_ALLOWED_ACTIONS"),
                        XCB_ATOM_ATOM, 32, actions.size(), actions.constData());
    xcb_flush(x->Connection);
}

// Writes the hints again whenever Qt is about to map the window or has made a new one.
class TWindowHintsKeeper : public QObject {
public:
    explicit TWindowHintsKeeper(QWidget* window) : QObject(window) { window->installEventFilter(this); }

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Show || event->type() == QEvent::WinIdChange)
            ApplyWindowHints(static_cast<QWidget*>(watched));
        return false;
    }
};

}  // namespace

void KeepWindowHints(QWidget* window) {
    new TWindowHintsKeeper(window);
    ApplyWindowHints(window);
}

QMargins WindowFrame(const QWidget* window) {
    const std::optional<TX11Window> x = X11Window(window);
    if (!x) return Between(window->frameGeometry(), window->geometry());
    const QRect frame = Geometry(*x, TopLevel(*x, x->Window));
    const QRect client(RootPosition(*x, x->Window), Geometry(*x, x->Window).size());
    // A frame that does not hold the window is in passing: openbox, for one, draws it small and far
    // off while it plays the restore of a minimised window. The window manager's word on its frame
    // holds throughout.
    const QMargins device = frame.contains(client) ? Between(frame, client) : DeclaredFrame(*x);
    const qreal ratio = window->devicePixelRatioF();
    auto logical = [ratio](int pixels) { return qRound(pixels / ratio); };
    return QMargins(logical(device.left()), logical(device.top()), logical(device.right()), logical(device.bottom()));
}

bool PointerButtonDown() {
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (!x11) return QGuiApplication::mouseButtons() != Qt::NoButton;
    xcb_connection_t* connection = x11->connection();
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
    const TReply<xcb_query_pointer_reply_t> pointer(
        xcb_query_pointer_reply(connection, xcb_query_pointer(connection, root), nullptr), &std::free);
    return pointer && (pointer->mask & PointerButtonsMask) != 0;
}

std::uint32_t X11Atom(const char* name) {
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 ? Atom(x11->connection(), name) : std::uint32_t(XCB_ATOM_NONE);
}

void HideFromScreen(QWidget* window, std::function<void()> hidden) {
    const std::optional<TX11Window> x = X11Window(window);
    const xcb_window_t frame = x ? TopLevel(*x, x->Window) : xcb_window_t(XCB_WINDOW_NONE);
    window->hide();
    if (!x) {
        QTimer::singleShot(0, window, std::move(hidden));
        return;
    }
    // X carries out one connection's requests in order: the window itself is unmapped by the
    // first answer; the frame goes once the window manager has seen that.
    PollUntil(
        window, [x, frame] { return !Viewable(*x, x->Window) && !Viewable(*x, frame); }, std::move(hidden));
}

bool SetWindowTransparent(QWidget* window, bool transparent) {
    const std::optional<TX11Window> x = X11Window(window);
    if (!x) return false;
    return RunSwayCommand("[id=" + std::to_string(x->Window) + "] opacity " + (transparent ? "0" : "1"));
}

void ShowActivated(QWidget* window, std::function<void()> shown) {
    window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
    if (const std::optional<TX11Window> hidden = X11Window(window)) MapNormal(*hidden);
    window->show();
    const std::optional<TX11Window> x = X11Window(window);
    if (!x) {
        window->activateWindow();
        QTimer::singleShot(0, window, std::move(shown));
        return;
    }
    // A window manager acts only on a window it manages, and it maps the window once it has
    // framed it.
    PollUntil(
        window, [x] { return Viewable(*x, x->Window); },
        [window, x, shown = std::move(shown)]() mutable {
            RequestActivation(*x);
            PollUntil(
                window, [window, x] { return FocusTaken(window, *x); }, std::move(shown));
        });
}

}  // namespace vistrel
