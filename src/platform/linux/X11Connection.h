// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>

#include <xcb/xcb.h>

// Qt's own connection to the X server, shared by the X11 pieces of the
// platform layer so their requests and Qt's stay in order.
namespace X11Connection {

// Null when the program does not run on X11.
xcb_connection_t* connection();
// The default screen's number and root window (0 when not on X11).
int screenNumber();
xcb_window_t rootWindow();
// XCB_ATOM_NONE when not on X11.
xcb_atom_t internAtom(const QByteArray& name);

} // namespace X11Connection
