#pragma once

#include "platform/ActiveWindowInfo.h"

#include <cstdint>

// The window manager's view (EWMH): the window named by the root window's
// _NET_ACTIVE_WINDOW is full screen when its _NET_WM_STATE holds
// _NET_WM_STATE_FULLSCREEN.
class EwmhActiveWindowInfo final : public ActiveWindowInfo {
public:
    EwmhActiveWindowInfo();
    bool isFullScreen() const override;

private:
    std::uint32_t m_activeWindow = 0;
    std::uint32_t m_state = 0;
    std::uint32_t m_fullScreen = 0;
};
