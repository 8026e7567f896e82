#pragma once

#include "platform/PanelWindowSystem.h"

#include <memory>

class X11Compositor;
class X11StackingGuard;

// The notch's window on X11: an override-redirect window, so no window manager
// frames, moves or hides it on other desktops. What a window manager would
// have done for it is done here: it is stacked above managed windows again
// when one covers it, and it takes and returns the keyboard focus itself.
class X11PanelWindow final : public PanelWindowSystem {
public:
    X11PanelWindow();
    ~X11PanelWindow() override;

    void attach(std::uintptr_t window) override;
    bool isComposited() const override;
    void setVisibleRegion(const std::optional<QRegion>& region) override;
    void setInputRegion(const QRegion& region) override;
    void rememberFocus() override;
    void giveBackFocus() override;

private:
    std::unique_ptr<X11Compositor> m_compositor;
    std::unique_ptr<X11StackingGuard> m_stacking;
    std::uint32_t m_window = 0;
    std::uint32_t m_focusBefore = 0;
};
