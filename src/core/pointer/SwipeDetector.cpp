#include "SwipeDetector.h"

#include "core/state/NotchState.h"

#include <cmath>

void SwipeDetector::begin() {
    m_swipeX = 0;
    m_swipeDone = false;
}

void SwipeDetector::scrolled(const ScrollSample& sample) {
    if (!sample.precise || sample.momentum)
        return;
    if (!hasSong || !hasSong())
        return;
    if (m_state.isOpen() && m_state.tab() != Tab::home)
        return;

    using Phase = ScrollSample::Phase;
    if (sample.phase == Phase::began || sample.phase == Phase::mayBegin)
        begin();
    if (sample.phase == Phase::none) {
        if (!m_inPausedGesture)
            begin();
        m_inPausedGesture = true;
        m_pauseEnd = m_scheduler.after(gesturePause, [this] {
            m_inPausedGesture = false;
            m_swipeX = 0;
        });
    }

    // Afterwards a positive sum always means the fingers moved to the right.
    m_swipeX += sample.inverted ? sample.deltaX : -sample.deltaX;

    if (sample.phase == Phase::ended || sample.phase == Phase::cancelled) {
        m_swipeX = 0;
        return;
    }
    if (m_swipeDone || std::abs(m_swipeX) <= threshold || std::abs(sample.deltaX) < std::abs(sample.deltaY))
        return;
    m_swipeDone = true;
    if (onSwipe)
        onSwipe(m_swipeX < 0);
}
