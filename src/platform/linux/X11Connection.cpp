// SPDX-License-Identifier: GPL-3.0-or-later
#include "X11Connection.h"

#include <cstdlib>

#include <QGuiApplication>
#include <QtGui/qguiapplication_platform.h>

namespace X11Connection {

// Null before a QGuiApplication exists, and under any platform plugin without a QX11Application
// interface, such as Wayland or offscreen.
xcb_connection_t* connection() {
    auto* app = qGuiApp;
    if (!app)
        return nullptr;
    auto* x11 = app->nativeInterface<QNativeInterface::QX11Application>();
    return x11 ? x11->connection() : nullptr;
}

int screenNumber() {
    auto* app = qGuiApp;
    if (!app || !connection())
        return 0;
    // Qt opens the display named by DISPLAY; its screen part is the default screen.
    const QByteArray display = qgetenv("DISPLAY");
    // With DISPLAY ":0.1" the dot (2) lies after the colon (0), giving screen 1; ":0", or a host
    // name whose dot comes before the colon, gives 0.
    const int dot = display.lastIndexOf('.');
    const int colon = display.lastIndexOf(':');
    return dot > colon ? display.mid(dot + 1).toInt() : 0;
}

xcb_window_t rootWindow() {
    xcb_connection_t* c = connection();
    if (!c)
        return 0;
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(c));
    // Steps once per screen number; if the server has fewer screens, rem reaches 0 and 0 is
    // returned.
    for (int i = screenNumber(); i > 0 && screens.rem; --i)
        xcb_screen_next(&screens);
    return screens.rem ? screens.data->root : 0;
}

xcb_atom_t internAtom(const QByteArray& name) {
    xcb_connection_t* c = connection();
    if (!c)
        return XCB_ATOM_NONE;
    // only_if_exists is 0, so the server creates the atom if needed; a failed request leaves the
    // reply null and yields XCB_ATOM_NONE.
    const auto cookie = xcb_intern_atom(c, 0, static_cast<uint16_t>(name.size()), name.constData());
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(c, cookie, nullptr);
    const xcb_atom_t atom = reply ? reply->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
    std::free(reply);
    return atom;
}

} // namespace X11Connection
