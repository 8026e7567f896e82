// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/KeyboardState.h"

class FakeKeyboardState final : public KeyboardState {
public:
    bool capsLock() const override { return m_capsLock; }

    // The flag is always stored; with notify false onChange is skipped, so the change shows only
    // to a later capsLock() read.
    void setCapsLock(bool on, bool notify = true) {
        m_capsLock = on;
        if (notify && onChange)
            onChange();
    }

private:
    bool m_capsLock = false;
};
