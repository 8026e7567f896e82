// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/KeyboardGrab.h"

#include <cstdint>

#include <QAbstractNativeEventFilter>

// An active X11 keyboard grab on Qt's own connection, so the grabbed key
// events arrive as ordinary Qt key events for the grabbing window.
//
// The X server still toggles the lock keys' state under a grab: a Caps Lock
// pressed while the keyboard is held would leave the user typing in capitals
// afterwards. The held keyboard keeps the caps-lock state it had when the
// grab began, put back at once through XKB and again when it is released.
class XcbKeyboardGrab final : public KeyboardGrab, private QAbstractNativeEventFilter {
public:
    ~XcbKeyboardGrab() override;

    bool grab(std::uintptr_t window) override;
    void release() override;

private:
    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;
    void rememberCapsLock();
    void restoreCapsLock(bool lockedNow);

    bool m_held = false;
    bool m_filtering = false;
    int m_xkbEvent = -1;
    bool m_capsLockAtGrab = false;
};
