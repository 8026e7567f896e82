// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <optional>

// The window that has the keyboard focus, to give it back after we took it.
class ActiveWindow {
public:
    virtual ~ActiveWindow() = default;
    virtual std::optional<std::uintptr_t> current() const = 0;
    virtual void activate(std::uintptr_t window) = 0;
};
