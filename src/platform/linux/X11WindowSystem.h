// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/WindowSystem.h"

#include <memory>

class X11Compositor;
class X11StackingGuard;

// The notch's window on X11: an override-redirect window, so no window manager
// frames, moves or hides it on other desktops. What a window manager would
// have done for it is done here: it is stacked above managed windows again
// when one covers it, it takes and returns the keyboard focus itself, and
// compositors are asked to draw no shadow around its clear rectangle.
class X11WindowSystem final : public WindowSystem {
public:
    X11WindowSystem();
    ~X11WindowSystem() override;

    void attach(std::uintptr_t window) override;
    void setBounding(std::uintptr_t window, const std::optional<QRegion>& region) override;
    void setInput(std::uintptr_t window, const QRegion& region) override;
    bool isComposited() const override;
    void rememberFocus(std::uintptr_t window) override;
    void giveBackFocus(std::uintptr_t window) override;
    void takeFocus(std::uintptr_t window) override;

private:
    std::unique_ptr<X11Compositor> m_compositor;
    std::unique_ptr<X11StackingGuard> m_stacking;
    std::uint32_t m_focusBefore = 0;
};
