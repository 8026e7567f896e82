// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/KeyboardState.h"

#include <QAbstractNativeEventFilter>

// Caps lock on X11: the Lock modifier among XKB's locked modifiers, read once
// and then followed through XKB state-notify events.
class XkbKeyboardState final : public KeyboardState, private QAbstractNativeEventFilter {
public:
    XkbKeyboardState();
    ~XkbKeyboardState() override;

    bool capsLock() const override { return m_capsLock; }

private:
    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

    int m_firstEvent = -1;
    bool m_capsLock = false;
};
