// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/ActiveWindowInfo.h"

class FakeActiveWindowInfo final : public ActiveWindowInfo {
public:
    bool isFullScreen() const override { return fullScreen; }
    // Stores the flag before calling onChange, so a listener reading isFullScreen() sees the new
    // value; it fires even when the value is unchanged.
    void setFullScreen(bool on) {
        fullScreen = on;
        if (onChange)
            onChange();
    }
    bool fullScreen = false;
};
