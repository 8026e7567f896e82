// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <functional>

// The keyboard's lock state as the whole session sees it.
class KeyboardState {
public:
    virtual ~KeyboardState() = default;
    virtual bool capsLock() const = 0;

    // Called on the main thread when caps lock may have changed.
    std::function<void()> onChange;
};
