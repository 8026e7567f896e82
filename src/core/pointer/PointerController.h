// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/pointer/SwipeDetector.h"
#include "platform/Scheduler.h"

#include <functional>

#include <QMetaObject>

class ActiveWindowInfo;
class KeyboardLock;
class KeyboardState;
class NotchPlacement;
class NotchState;
class NowPlaying;
class PointerSource;

// The notch's reaction to the pointer and keyboard: click-through outside the
// shape, opening on a short rest over it, closing a moment after leaving the
// open card, swipes for the next or previous song, the caps-lock peek and the
// quiet mode while a full-screen window is active.
class PointerController final {
public:
    static constexpr double openDelay = 0.09;
    static constexpr double closeDelay = 0.28;
    static constexpr double pollInterval = 0.3;

    struct Inputs {
        PointerSource& pointer;
        KeyboardState& keyboard;
        ActiveWindowInfo& windows;
    };

    // The models it reads and drives: the notch's state, the song (swipes skip
    // it) and the keyboard lock (a locked keyboard opens the clean tab and
    // silences the caps-lock peek).
    struct Targets {
        NotchState& state;
        NowPlaying& music;
        const KeyboardLock& keys;
    };

    PointerController(Targets models, const NotchPlacement& placement, Scheduler& scheduler, Inputs inputs);
    ~PointerController();
    PointerController(const PointerController&) = delete;
    PointerController& operator=(const PointerController&) = delete;

    // Follows the pointer and the keyboard and starts the full-screen poll.
    // The pointer poll and following the pointer everywhere run only while
    // the pointer is within the hit area or the card is open: away from the
    // closed notch, the notch's own window reports the pointer entering it.
    void followPointer();

    void pointerMoved();
    // A button went down somewhere: outside a card held open, that closes it.
    void pressed();
    void scrolled(const ScrollSample& sample);
    void swipe(bool left);
    void checkCapsLock();
    void checkFullScreen();

    bool capsLock() const { return m_capsLock; }
    bool takesMouse() const { return m_takesMouse; }
    bool isPolling() const { return m_poll.isPending(); }

    // Called after every pointer decision with whether the pointer is within
    // the hit area, where the panel takes pointer events; the panel keeps its
    // input area on the hit area either way.
    std::function<void(bool takesMouse)> setTakesMouse;
    // Whether a pointer button pressed on our windows is still down: the card
    // does not close under a drag that wandered off it.
    std::function<bool()> buttonHeld;
    // Asked for fresh events each time the pointer opens the notch.
    std::function<void()> refreshCalendar;

private:
    bool pointerWithin(double margin) const;
    // On the area where the notch takes the pointer as it shows now (the strip
    // alone while hidden when idle, nowhere while hidden when quiet).
    bool pointerOnHitArea() const;
    void decide();
    // Starts or stops the pointer poll and following the pointer everywhere.
    void watch();
    void openIfStillInside();
    void closeIfStillOutside();

    Targets m_models;
    const NotchPlacement& m_placement;
    Scheduler& m_scheduler;
    Inputs m_inputs;
    SwipeDetector m_swipes;

    TaskHandle m_openWork;
    TaskHandle m_closeWork;
    TaskHandle m_poll;
    bool m_capsLock;
    bool m_takesMouse = false;
    bool m_following = false;
    bool m_visitedHeldCard = false;
    QMetaObject::Connection m_openWatch;
    QMetaObject::Connection m_quietWatch;
};
