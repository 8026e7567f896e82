// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/ActiveWindowInfo.h"

// No window manager to ask (offscreen): nothing is full screen.
class NullActiveWindowInfo final : public ActiveWindowInfo {
public:
    bool isFullScreen() const override { return false; }
};
