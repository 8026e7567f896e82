// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/WindowSystem.h"

// No window system to ask (offscreen): nothing to stack, shape or focus, and
// translucency is taken to work.
class NullWindowSystem final : public WindowSystem {
public:
    void attach(std::uintptr_t) override {}
    void setBounding(std::uintptr_t, const std::optional<QRegion>&) override {}
    void setInput(std::uintptr_t, const QRegion&) override {}
    bool isComposited() const override { return true; }
    void rememberFocus(std::uintptr_t) override {}
    void takeFocus(std::uintptr_t) override {}
    void giveBackFocus(std::uintptr_t) override {}
};
