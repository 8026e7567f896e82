// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/linux/X11EventConnection.h"

#include <cstdint>
#include <optional>
#include <vector>

#include <QElapsedTimer>

// A window above the panel in the X server's stacking order, as far as the
// decision to re-raise the panel needs to know it.
struct StackedWindow {
    std::uint32_t id = 0;
    // Holds a window manager's client (a window with WM_STATE, itself or inside
    // its frame). Menus, tooltips, screen lockers and our own covers hold none
    // and may stay above the panel. Override-redirect says nothing here: i3's
    // frames set it too.
    bool managed = true;
    bool viewable = true;
    bool overlapsPanel = true;
    // Its client asks to be full screen: a video or a game keeps the top.
    bool fullScreen = false;
};

namespace PanelStacking {

// The window to stack the panel directly above, given the windows above it from
// bottom to top, or none to leave the stacking as it is. Raising just above the
// topmost covering window, rather than to the very top, keeps popups and lock
// screens that came later above the panel.
std::optional<std::uint32_t> raiseAbove(const std::vector<StackedWindow>& above);

} // namespace PanelStacking

// Keeps a window that no window manager stacks above the managed windows: it
// watches the root window's children restack and, when a managed window comes
// to cover the panel, stacks the panel above it again. Restacking never moves
// the keyboard focus.
class X11StackingGuard final {
public:
    X11StackingGuard();

    void watch(std::uint32_t panel);

private:
    void onEvent(const xcb_generic_event_t& event);
    void check();
    std::vector<StackedWindow> windowsAbovePanel();
    // The client window inside a top-level window, if it holds one.
    xcb_window_t clientOf(xcb_window_t topLevel);
    bool isFullScreen(xcb_window_t client);
    bool mayRaise();

    X11EventConnection m_x;
    xcb_window_t m_panel = 0;
    xcb_atom_t m_wmState = 0;
    xcb_atom_t m_netWmState = 0;
    xcb_atom_t m_fullScreen = 0;
    bool m_dirty = false;
    QElapsedTimer m_burst;
    int m_raisesInBurst = 0;
    bool m_warned = false;
};
