// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <functional>

// Moments at which the user is no longer at this session's screen.
enum class SessionEvent { willSleep, displaySlept, sessionInactive, screenLocked };

class SessionEvents {
public:
    virtual ~SessionEvents() = default;
    // Set once by the owner; called on the main thread.
    std::function<void(SessionEvent)> onEvent;
    // The machine woke from a suspend, during which timers stood still while
    // the wall clock went on. Set once by the owner; called on the main thread.
    std::function<void()> onResume;
    // The screen was locked (true) or unlocked (false), as the session or its
    // screen saver announced it. Set once by the owner; called on the main thread.
    std::function<void(bool locked)> onLockChange;
};
