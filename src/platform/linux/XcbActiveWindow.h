// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/ActiveWindow.h"

// The focused X11 window: the window manager's _NET_ACTIVE_WINDOW where one
// runs, the server's input focus otherwise.
class XcbActiveWindow final : public ActiveWindow {
public:
    std::optional<std::uintptr_t> current() const override;
    void activate(std::uintptr_t window) override;
};
