// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <functional>

// What the window manager says about the window the user works in.
class ActiveWindowInfo {
public:
    virtual ~ActiveWindowInfo() = default;
    // True when the active window is in full-screen state; false when that
    // cannot be learned (no window manager, no active window).
    virtual bool isFullScreen() const = 0;

    // Called on the main thread when isFullScreen() may have changed: another
    // window became active, or the active one entered or left full screen.
    std::function<void()> onChange;
};
