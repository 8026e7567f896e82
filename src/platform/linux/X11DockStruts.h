// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/DockStruts.h"
#include "platform/linux/X11EventConnection.h"

#include <cstdint>
#include <vector>

// Top struts (_NET_WM_STRUT_PARTIAL, else _NET_WM_STRUT) of the windows on the
// desktop, read only while the root window has no _NET_WORKAREA. Docks live
// at the top level or one frame below it, so two levels of the window tree are
// searched; they are read again when a top-level window maps, unmaps or goes,
// when a strut changes and when a work area appears or goes.
class X11DockStruts final : public DockStruts {
public:
    X11DockStruts();

    std::vector<QRectF> topReservations() const override { return m_top; }

private:
    void onEvent(const xcb_generic_event_t& event);
    void rescan();
    bool hasWorkArea();
    std::optional<QRectF> topStrut(xcb_window_t window);

    X11EventConnection m_x;
    xcb_atom_t m_workArea = 0;
    xcb_atom_t m_strutPartial = 0;
    xcb_atom_t m_strut = 0;
    std::vector<QRectF> m_top;
    bool m_dirty = false;
};
