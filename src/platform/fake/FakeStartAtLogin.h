// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/StartAtLogin.h"

// Start at login as a flag in memory.
class FakeStartAtLogin final : public StartAtLogin {
public:
    bool isEnabled() const override { return enabled; }
    void set(bool on) override { enabled = on; }

    bool enabled = false;
};
