#pragma once

#include <cstdint>

namespace X11WindowHints {

// Asks the window manager, before the window is first mapped, to keep it above
// other windows, on every desktop, and out of the taskbar and the pager.
// Qt merges its own _NET_WM_STATE entries with these when it maps the window.
void keepOnEveryDesktopAbove(std::uint32_t window);

} // namespace X11WindowHints
