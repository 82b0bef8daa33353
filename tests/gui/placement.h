// placement: where X has put a shown window and its frame.
#pragma once

#include <QGuiApplication>
#include <QRect>
#include <QScreen>
#include <QWidget>

#include <cstdlib>
#include <memory>

#include <xcb/xcb.h>

// Where a shown window lies on the screen as X has it, asked of the X server itself: Qt learns
// the frame's size from the window manager only some time after the window appears, and may
// report a frame of the client's size until then.
struct TPlacement {
    QRect Frame;   // the window manager's frame around the window
    QRect Client;  // the window's own area
};

template <typename Reply>
using TXcbReply = std::unique_ptr<Reply, decltype(&std::free)>;

inline TPlacement PlacementOf(const QWidget& window) {
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (!x11 || !window.internalWinId()) return {};
    xcb_connection_t* connection = x11->connection();
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
    const auto client = static_cast<xcb_window_t>(window.internalWinId());

    // The frame is the client's ancestor just below the root; without a window manager, the client.
    xcb_window_t frame = client;
    for (;;) {
        const TXcbReply<xcb_query_tree_reply_t> tree(
            xcb_query_tree_reply(connection, xcb_query_tree(connection, frame), nullptr), &std::free);
        if (!tree || tree->parent == root || tree->parent == XCB_WINDOW_NONE) break;
        frame = tree->parent;
    }
    const auto rootRect = [&](xcb_window_t w) {
        const TXcbReply<xcb_get_geometry_reply_t> geometry(
            xcb_get_geometry_reply(connection, xcb_get_geometry(connection, w), nullptr), &std::free);
        const TXcbReply<xcb_translate_coordinates_reply_t> origin(
            xcb_translate_coordinates_reply(connection, xcb_translate_coordinates(connection, w, root, 0, 0), nullptr),
            &std::free);
        if (!geometry || !origin) return QRect();
        return QRect(origin->dst_x, origin->dst_y, geometry->width, geometry->height);
    };
    return {rootRect(frame), rootRect(client)};
}

// How far the window's own area lies from the centre of its screen.
inline QPoint OffCentre(const QWidget& window, const TPlacement& placement) {
    const QScreen* screen = window.screen() ? window.screen() : QGuiApplication::primaryScreen();
    return placement.Client.center() - screen->geometry().center();
}
