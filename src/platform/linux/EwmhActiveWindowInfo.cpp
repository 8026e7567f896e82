#include "EwmhActiveWindowInfo.h"

#include "platform/linux/X11Connection.h"

#include <cstdlib>
#include <memory>

#include <xcb/xcb.h>

namespace {

using PropertyReply = std::unique_ptr<xcb_get_property_reply_t, decltype(&std::free)>;

// Errors (a window that vanished between the two reads) come back here instead
// of reaching Qt's error handler.
PropertyReply readProperty(xcb_connection_t* c, xcb_window_t window, xcb_atom_t property, xcb_atom_t type,
                           std::uint32_t longs) {
    xcb_generic_error_t* error = nullptr;
    PropertyReply reply(
        xcb_get_property_reply(c, xcb_get_property(c, 0, window, property, type, 0, longs), &error),
        &std::free);
    std::free(error);
    if (reply && reply->format != 32)
        reply.reset();
    return reply;
}

} // namespace

EwmhActiveWindowInfo::EwmhActiveWindowInfo() {
    m_activeWindow = X11Connection::internAtom("_NET_ACTIVE_WINDOW");
    m_state = X11Connection::internAtom("_NET_WM_STATE");
    m_fullScreen = X11Connection::internAtom("_NET_WM_STATE_FULLSCREEN");
}

bool EwmhActiveWindowInfo::isFullScreen() const {
    xcb_connection_t* c = X11Connection::connection();
    if (!c || !m_activeWindow || !m_state || !m_fullScreen)
        return false;
    const PropertyReply active =
        readProperty(c, X11Connection::rootWindow(), m_activeWindow, XCB_ATOM_WINDOW, 1);
    if (!active || xcb_get_property_value_length(active.get()) < 4)
        return false;
    const xcb_window_t window = *static_cast<const xcb_window_t*>(xcb_get_property_value(active.get()));
    if (window == XCB_WINDOW_NONE)
        return false;
    const PropertyReply state = readProperty(c, window, m_state, XCB_ATOM_ATOM, 64);
    if (!state)
        return false;
    const auto* atoms = static_cast<const xcb_atom_t*>(xcb_get_property_value(state.get()));
    const int count = xcb_get_property_value_length(state.get()) / 4;
    for (int i = 0; i < count; ++i) {
        if (atoms[i] == m_fullScreen)
            return true;
    }
    return false;
}
