#pragma once

// What the window manager says about the window the user works in.
class ActiveWindowInfo {
public:
    virtual ~ActiveWindowInfo() = default;
    // True when the active window is in full-screen state; false when that
    // cannot be learned (no window manager, no active window).
    virtual bool isFullScreen() const = 0;
};
