#pragma once

#include "platform/WindowSystem.h"

#include <memory>

class X11Compositor;

// The notch window's hints and shapes on X11 (EWMH and the Shape extension),
// and the compositing manager's selection.
class X11WindowSystem final : public WindowSystem {
public:
    X11WindowSystem();
    ~X11WindowSystem() override;

    void keepOnEveryDesktopAbove(std::uintptr_t window) override;
    void setBounding(std::uintptr_t window, const std::optional<QRegion>& region) override;
    void setInput(std::uintptr_t window, const QRegion& region) override;
    bool isComposited() const override;

private:
    std::unique_ptr<X11Compositor> m_compositor;
};
