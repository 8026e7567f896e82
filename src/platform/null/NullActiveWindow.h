// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/ActiveWindow.h"

// No windows to hand the focus back to (offscreen).
class NullActiveWindow final : public ActiveWindow {
public:
    std::optional<std::uintptr_t> current() const override { return std::nullopt; }
    void activate(std::uintptr_t) override {}
};
