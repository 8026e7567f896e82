#pragma once

#include "platform/KeyboardGrab.h"

// An active X11 keyboard grab on Qt's own connection, so the grabbed key
// events arrive as ordinary Qt key events for the grabbing window.
class XcbKeyboardGrab final : public KeyboardGrab {
public:
    bool grab(std::uintptr_t window) override;
    void release() override;

private:
    bool m_held = false;
};
