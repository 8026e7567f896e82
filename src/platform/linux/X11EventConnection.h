// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include <QByteArray>

#include <xcb/xcb.h>

class QSocketNotifier;

// A connection to the X server of our own, for watching other clients'
// windows. Event selections are per connection, so what is selected here
// (every top-level window's moves and restacking) never reaches Qt's event
// handling, and Qt's own selections stay untouched.
class X11EventConnection final {
public:
    X11EventConnection();
    ~X11EventConnection();
    X11EventConnection(const X11EventConnection&) = delete;
    X11EventConnection& operator=(const X11EventConnection&) = delete;

    // False without an X server (offscreen, Wayland without XWayland).
    bool isOpen() const { return m_connection != nullptr; }
    xcb_connection_t* connection() const { return m_connection; }
    xcb_window_t root() const { return m_root; }
    xcb_atom_t atom(const QByteArray& name);
    // Adds event kinds to those this connection hears from a window.
    void select(xcb_window_t window, std::uint32_t mask);

    // Each event as it arrives, errors included; then onIdle once nothing is
    // left to read, so a burst of events is answered once.
    std::function<void(const xcb_generic_event_t&)> onEvent;
    std::function<void()> onIdle;

private:
    void readEvents();

    xcb_connection_t* m_connection = nullptr;
    xcb_window_t m_root = 0;
    std::unique_ptr<QSocketNotifier> m_notifier;
};
