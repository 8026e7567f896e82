// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <functional>

#include <QAbstractNativeEventFilter>

// Whether a compositing manager runs on the default screen: it owns the
// selection _NET_WM_CM_S<screen>. XFixes reports every change of owner, so a
// compositor that starts or stops later is noticed at once.
class X11Compositor final : private QAbstractNativeEventFilter {
public:
    X11Compositor();
    ~X11Compositor() override;

    // Without an X connection (offscreen) translucency is taken to work.
    bool isActive() const { return m_active; }
    std::function<void()> onChange;

private:
    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;
    bool readOwner() const;

    std::uint32_t m_selection = 0;
    int m_firstEvent = -1;
    bool m_active = true;
};
