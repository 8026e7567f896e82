// SPDX-License-Identifier: GPL-3.0-or-later
#include "XcbActiveWindow.h"

#include <cstdlib>
#include <cstring>

#include <QGuiApplication>
#include <QtGui/qguiapplication_platform.h>

#include <xcb/xcb.h>

namespace {

// Qt's own connection, so our requests and Qt's stay in order and grabbed key
// events reach Qt's windows.
xcb_connection_t* qtConnection() {
    // Null before the application exists, and when Qt runs on a platform other than xcb.
    auto* app = qGuiApp;
    auto* x11 = app ? app->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

xcb_window_t rootWindow(xcb_connection_t* connection) {
    // The first screen's root; 0 when the setup lists no screens.
    const xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection));
    return screens.rem ? screens.data->root : 0;
}

xcb_atom_t atom(xcb_connection_t* connection, const char* name) {
    // With only_if_exists set, an unknown name comes back as None instead of being created.
    // windowProperty then treats it as absent.
    const auto cookie = xcb_intern_atom(connection, 1, static_cast<uint16_t>(std::strlen(name)), name);
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(connection, cookie, nullptr);
    const xcb_atom_t found = reply ? reply->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
    std::free(reply);
    return found;
}

// Yields the first window id stored in the property, but only when the property is of type WINDOW,
// 32-bit, and holds at least one whole item. Anything else gives nullopt.
std::optional<xcb_window_t> windowProperty(xcb_connection_t* connection, xcb_window_t window,
                                           xcb_atom_t property) {
    if (property == XCB_ATOM_NONE)
        return std::nullopt;
    const auto cookie = xcb_get_property(connection, 0, window, property, XCB_ATOM_WINDOW, 0, 1);
    xcb_get_property_reply_t* reply = xcb_get_property_reply(connection, cookie, nullptr);
    std::optional<xcb_window_t> value;
    if (reply && reply->type == XCB_ATOM_WINDOW && reply->format == 32 &&
        xcb_get_property_value_length(reply) >= 4)
        value = *static_cast<xcb_window_t*>(xcb_get_property_value(reply));
    std::free(reply);
    return value;
}

// False also when the window no longer exists, because the reply is then null.
bool isViewable(xcb_connection_t* connection, xcb_window_t window) {
    const auto cookie = xcb_get_window_attributes(connection, window);
    xcb_get_window_attributes_reply_t* reply = xcb_get_window_attributes_reply(connection, cookie, nullptr);
    const bool viewable = reply && reply->map_state == XCB_MAP_STATE_VIEWABLE;
    std::free(reply);
    return viewable;
}

} // namespace

std::optional<std::uintptr_t> XcbActiveWindow::current() const {
    xcb_connection_t* connection = qtConnection();
    const xcb_window_t root = connection ? rootWindow(connection) : 0;
    if (!connection || !root)
        return std::nullopt;
    // A property present but holding None falls through to the server's input focus.
    if (const auto active = windowProperty(connection, root, atom(connection, "_NET_ACTIVE_WINDOW"));
        active && *active != XCB_WINDOW_NONE)
        return *active;

    xcb_get_input_focus_reply_t* focus =
        xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr);
    std::optional<std::uintptr_t> window;
    // None and PointerRoot (0 and 1) and the root itself name no window to return to.
    if (focus && focus->focus > XCB_INPUT_FOCUS_POINTER_ROOT && focus->focus != root)
        window = focus->focus;
    std::free(focus);
    return window;
}

void XcbActiveWindow::activate(std::uintptr_t id) {
    xcb_connection_t* connection = qtConnection();
    const xcb_window_t root = connection ? rootWindow(connection) : 0;
    const auto window = static_cast<xcb_window_t>(id);
    // The window may have closed during the lock.
    if (!connection || !root || !isViewable(connection, window))
        return;

    // The mere presence of a window id in this root property is taken to mean a window manager is
    // running.
    const bool managed =
        windowProperty(connection, root, atom(connection, "_NET_SUPPORTING_WM_CHECK")).has_value();
    if (managed) {
        // Asking as a pager (source 2) gets past focus-stealing prevention:
        // the user did ask for their window back by ending the lock.
        xcb_client_message_event_t message{};
        message.response_type = XCB_CLIENT_MESSAGE;
        message.format = 32;
        // The message names the window to activate. It is sent to the root with the substructure
        // masks so that the window manager, which watches the root, receives it.
        message.window = window;
        message.type = atom(connection, "_NET_ACTIVE_WINDOW");
        message.data.data32[0] = 2;
        message.data.data32[1] = XCB_CURRENT_TIME;
        xcb_send_event(connection, 0, root,
                       XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                       reinterpret_cast<const char*>(&message));
    } else {
        // With no window manager, the focus is set directly. It reverts to PointerRoot if the
        // window later becomes unviewable.
        xcb_set_input_focus(connection, XCB_INPUT_FOCUS_POINTER_ROOT, window, XCB_CURRENT_TIME);
    }
    // Flushed so the request leaves at once rather than waiting in Qt's output buffer.
    xcb_flush(connection);
}
