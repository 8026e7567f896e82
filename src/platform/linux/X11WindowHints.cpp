/*
 * Sets window-manager hints on one of our windows through Qt's connection. The state atoms that
 * intern are appended to _NET_WM_STATE, and _NET_WM_DESKTOP is replaced with the all-desktops
 * value. The requests are then flushed at once.
 */
#include "X11WindowHints.h"

#include "platform/linux/X11Connection.h"

#include <vector>

#include <xcb/xcb.h>

namespace X11WindowHints {

void keepOnEveryDesktopAbove(std::uint32_t window) {
    xcb_connection_t* c = X11Connection::connection();
    if (!c || !window)
        return;
    std::vector<xcb_atom_t> states;
    for (const char* name : {"_NET_WM_STATE_SKIP_TASKBAR", "_NET_WM_STATE_SKIP_PAGER", "_NET_WM_STATE_STICKY",
                             "_NET_WM_STATE_ABOVE"}) {
        // An atom that fails to intern comes back as XCB_ATOM_NONE, which is 0, so it is left out
        // of the list.
        if (const xcb_atom_t atom = X11Connection::internAtom(name))
            states.push_back(atom);
    }
    if (const xcb_atom_t state = X11Connection::internAtom("_NET_WM_STATE")) {
        // Append adds to whatever entries the window already holds instead of overwriting them.
        xcb_change_property(c, XCB_PROP_MODE_APPEND, window, state, XCB_ATOM_ATOM, 32,
                            static_cast<uint32_t>(states.size()), states.data());
    }
    // 0xFFFFFFFF is "all desktops".
    if (const xcb_atom_t desktop = X11Connection::internAtom("_NET_WM_DESKTOP")) {
        const std::uint32_t all = 0xFFFFFFFF;
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, desktop, XCB_ATOM_CARDINAL, 32, 1, &all);
    }
    xcb_flush(c);
}

} // namespace X11WindowHints
