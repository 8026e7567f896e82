// SPDX-License-Identifier: GPL-3.0-or-later
#include "EwmhActiveWindowInfo.h"

#include "platform/linux/X11Connection.h"

#include <cstdlib>
#include <memory>

#include <QCoreApplication>

#include <xcb/xcb.h>

namespace {

using PropertyReply = std::unique_ptr<xcb_get_property_reply_t, decltype(&std::free)>;

// Errors (a window that vanished between two reads) come back here instead of
// reaching Qt's error handler.
PropertyReply readProperty(xcb_connection_t* c, xcb_window_t window, xcb_atom_t property, xcb_atom_t type,
                           std::uint32_t longs) {
    // The error reply is freed whatever happened; a failed request leaves `reply` null, so callers
    // see the same thing as for a missing property.
    xcb_generic_error_t* error = nullptr;
    PropertyReply reply(
        xcb_get_property_reply(c, xcb_get_property(c, 0, window, property, type, 0, longs), &error),
        &std::free);
    std::free(error);
    // Callers read the value as 32-bit words, so a property stored in 8- or 16-bit units is
    // dropped rather than misread.
    if (reply && reply->format != 32)
        reply.reset();
    return reply;
}

// Adds property-change events to what this connection hears from a window.
// The mask is per client, and Qt shares this connection: its own selection on
// the window must stay.
void watchProperties(xcb_connection_t* c, xcb_window_t window) {
    xcb_generic_error_t* error = nullptr;
    std::unique_ptr<xcb_get_window_attributes_reply_t, decltype(&std::free)> attributes(
        xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, window), &error), &std::free);
    std::free(error);
    // A null reply means the window is gone. When property changes are already selected, the
    // request is skipped to save a round trip.
    if (!attributes || (attributes->your_event_mask & XCB_EVENT_MASK_PROPERTY_CHANGE))
        return;
    // The mask replaces this client's whole selection, so Qt's own bits are ORed in to keep them.
    const std::uint32_t mask = attributes->your_event_mask | XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_change_window_attributes(c, window, XCB_CW_EVENT_MASK, &mask);
    xcb_flush(c);
}

} // namespace

EwmhActiveWindowInfo::EwmhActiveWindowInfo() {
    xcb_connection_t* c = X11Connection::connection();
    if (!c)
        return;
    m_root = X11Connection::rootWindow();
    m_activeAtom = X11Connection::internAtom("_NET_ACTIVE_WINDOW");
    m_stateAtom = X11Connection::internAtom("_NET_WM_STATE");
    m_fullScreenAtom = X11Connection::internAtom("_NET_WM_STATE_FULLSCREEN");
    // Without a connection or any of these atoms no filter is installed, and isFullScreen stays
    // false.
    if (!m_root || !m_activeAtom || !m_stateAtom || !m_fullScreenAtom)
        return;
    // Changes are selected before the first read, so a change that lands right after the read
    // still produces an event.
    watchProperties(c, m_root);
    QCoreApplication::instance()->installNativeEventFilter(this);
    readActiveWindow();
}

EwmhActiveWindowInfo::~EwmhActiveWindowInfo() {
    if (m_root && QCoreApplication::instance())
        QCoreApplication::instance()->removeNativeEventFilter(this);
}

void EwmhActiveWindowInfo::readActiveWindow() {
    xcb_connection_t* c = X11Connection::connection();
    // Cleared first, so a failed or empty read leaves no stale window.
    m_activeWindow = 0;
    // Any type: some tools write the window as a CARDINAL.
    const PropertyReply active = readProperty(c, m_root, m_activeAtom, XCB_GET_PROPERTY_TYPE_ANY, 1);
    // At least four bytes means one whole 32-bit window id is there.
    if (active && xcb_get_property_value_length(active.get()) >= 4)
        m_activeWindow = *static_cast<const xcb_window_t*>(xcb_get_property_value(active.get()));
    // The previously active window is not deselected; its later state changes are ignored by the
    // window check in nativeEventFilter.
    if (m_activeWindow)
        watchProperties(c, m_activeWindow);
    readState();
}

void EwmhActiveWindowInfo::readState() {
    m_isFullScreen = false;
    if (!m_activeWindow)
        return;
    const PropertyReply state =
        readProperty(X11Connection::connection(), m_activeWindow, m_stateAtom, XCB_ATOM_ATOM, 64);
    if (!state)
        return;
    const auto* atoms = static_cast<const xcb_atom_t*>(xcb_get_property_value(state.get()));
    // The length is in bytes, so dividing by 4 gives the atom count; at most 64 atoms are
    // requested.
    const int count = xcb_get_property_value_length(state.get()) / 4;
    for (int i = 0; i < count; ++i) {
        if (atoms[i] == m_fullScreenAtom) {
            m_isFullScreen = true;
            return;
        }
    }
}

bool EwmhActiveWindowInfo::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) {
    if (eventType != "xcb_generic_event_t")
        return false;
    auto* event = static_cast<xcb_generic_event_t*>(message);
    // The high bit marks events sent by another client, so masking it lets those count too.
    if ((event->response_type & 0x7f) != XCB_PROPERTY_NOTIFY)
        return false;
    auto* notify = reinterpret_cast<xcb_property_notify_event_t*>(event);
    const bool before = m_isFullScreen;
    if (notify->window == m_root && notify->atom == m_activeAtom)
        readActiveWindow();
    else if (notify->window == m_activeWindow && notify->atom == m_stateAtom)
        readState();
    else
        return false;
    // onChange runs only when full screen flips. Switching between two windows that are not full
    // screen calls nothing.
    if (m_isFullScreen != before && onChange)
        onChange();
    // Always false, so Qt still handles every event itself.
    return false;
}
