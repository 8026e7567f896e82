// SPDX-License-Identifier: GPL-3.0-or-later
#include "X11EventConnection.h"

#include "platform/linux/X11Connection.h"

#include <cstdlib>

#include <QSocketNotifier>

X11EventConnection::X11EventConnection() {
    // Only where Qt itself talks to an X server: under Wayland or offscreen a
    // stray DISPLAY must not lead us to some other server.
    if (!X11Connection::connection())
        return;
    int screen = 0;
    m_connection = xcb_connect(nullptr, &screen);
    if (xcb_connection_has_error(m_connection)) {
        xcb_disconnect(m_connection);
        m_connection = nullptr;
        return;
    }
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(m_connection));
    for (; screen > 0 && it.rem > 1; --screen)
        xcb_screen_next(&it);
    m_root = it.data->root;
    m_notifier =
        std::make_unique<QSocketNotifier>(xcb_get_file_descriptor(m_connection), QSocketNotifier::Read);
    QObject::connect(m_notifier.get(), &QSocketNotifier::activated, m_notifier.get(),
                     [this] { readEvents(); });
}

X11EventConnection::~X11EventConnection() {
    m_notifier.reset();
    if (m_connection)
        xcb_disconnect(m_connection);
}

xcb_atom_t X11EventConnection::atom(const QByteArray& name) {
    if (!m_connection)
        return XCB_ATOM_NONE;
    const auto cookie =
        xcb_intern_atom(m_connection, 0, static_cast<uint16_t>(name.size()), name.constData());
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(m_connection, cookie, nullptr);
    const xcb_atom_t found = reply ? reply->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
    std::free(reply);
    return found;
}

void X11EventConnection::select(xcb_window_t window, std::uint32_t mask) {
    if (!m_connection)
        return;
    // Only this connection's mask changes, so nothing selected earlier here is lost
    // as long as callers add to it.
    xcb_get_window_attributes_reply_t* attributes = xcb_get_window_attributes_reply(
        m_connection, xcb_get_window_attributes(m_connection, window), nullptr);
    if (!attributes)
        return;
    const std::uint32_t combined = attributes->your_event_mask | mask;
    std::free(attributes);
    if (combined == mask && mask == 0)
        return;
    xcb_change_window_attributes(m_connection, window, XCB_CW_EVENT_MASK, &combined);
    xcb_flush(m_connection);
}

void X11EventConnection::readEvents() {
    if (xcb_connection_has_error(m_connection)) {
        // The server went away; Qt ends the program on its own connection.
        m_notifier->setEnabled(false);
        return;
    }
    // A handler's round trip can queue further events without the socket
    // becoming readable again, so the queue is emptied before going idle.
    for (;;) {
        bool any = false;
        while (xcb_generic_event_t* event = xcb_poll_for_event(m_connection)) {
            any = true;
            if (onEvent)
                onEvent(*event);
            std::free(event);
        }
        if (!any)
            break;
        if (onIdle)
            onIdle();
    }
}
