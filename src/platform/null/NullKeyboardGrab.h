// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/KeyboardGrab.h"

// No keyboard to take (offscreen), so a keyboard lock is refused.
class NullKeyboardGrab final : public KeyboardGrab {
public:
    bool grab(std::uintptr_t) override { return false; }
    void release() override {}
};
