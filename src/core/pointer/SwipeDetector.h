// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/Scheduler.h"

#include <functional>

class NotchState;
class QWheelEvent;

// One scroll event as the swipe detector needs it.
struct ScrollSample {
    enum class Phase {
        none, // the platform says nothing about gestures (X11)
        mayBegin,
        began,
        changed,
        ended,
        cancelled,
    };

    // From a touchpad or another device with pixel-exact deltas.
    bool precise = false;
    // Momentum scrolling after the fingers lifted.
    bool momentum = false;
    Phase phase = Phase::none;
    double deltaX = 0;
    double deltaY = 0;
    // Natural scrolling: the deltas follow the fingers.
    bool inverted = false;
};

// A wheel event as the swipe detector reads it. A device set up for natural
// scrolling inverts its deltas even where the event does not say so (X11):
// `naturalScrolling` is what the device's settings say.
ScrollSample scrollSampleOf(const QWheelEvent& event, bool naturalScrolling);

// Turns a horizontal two-finger swipe over the notch into one next or previous
// song per gesture.
class SwipeDetector final {
public:
    static constexpr double threshold = 45;
    // Where the platform gives no phases, a gesture ends after this pause in its
    // events, and the next event begins a new one.
    static constexpr double gesturePause = 0.2;

    SwipeDetector(NotchState& state, Scheduler& scheduler) : m_state(state), m_scheduler(scheduler) {}

    void scrolled(const ScrollSample& sample);

    std::function<bool()> hasSong;
    // left is true when the fingers moved to the left.
    std::function<void(bool left)> onSwipe;

private:
    void begin();

    NotchState& m_state;
    Scheduler& m_scheduler;
    double m_swipeX = 0;
    bool m_swipeDone = false;
    bool m_inPausedGesture = false;
    TaskHandle m_pauseEnd;
};
