// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>

// An exclusive hold on the keyboard for one of our windows: while held, every
// key press goes to that window and nowhere else.
class KeyboardGrab {
public:
    virtual ~KeyboardGrab() = default;
    // Takes (or keeps) the keyboard for the native window. Fails while another
    // program holds it or the window is not on screen yet.
    virtual bool grab(std::uintptr_t window) = 0;
    virtual void release() = 0;
};
