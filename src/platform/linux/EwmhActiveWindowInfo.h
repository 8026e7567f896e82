// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/ActiveWindowInfo.h"

#include <cstdint>

#include <QAbstractNativeEventFilter>

// The window manager's view (EWMH): the window named by the root window's
// _NET_ACTIVE_WINDOW is full screen when its _NET_WM_STATE holds
// _NET_WM_STATE_FULLSCREEN. Both properties are read again only when the
// server reports a change to them, so asking costs nothing in between.
class EwmhActiveWindowInfo final : public ActiveWindowInfo, private QAbstractNativeEventFilter {
public:
    EwmhActiveWindowInfo();
    ~EwmhActiveWindowInfo() override;

    bool isFullScreen() const override { return m_isFullScreen; }

private:
    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;
    void readActiveWindow();
    void readState();

    std::uint32_t m_root = 0;
    std::uint32_t m_activeAtom = 0;
    std::uint32_t m_stateAtom = 0;
    std::uint32_t m_fullScreenAtom = 0;
    std::uint32_t m_activeWindow = 0;
    bool m_isFullScreen = false;
};
