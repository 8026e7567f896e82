// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/KeyboardState.h"

// No keyboard to read (offscreen): caps lock is off.
class NullKeyboardState final : public KeyboardState {
public:
    bool capsLock() const override { return false; }
};
