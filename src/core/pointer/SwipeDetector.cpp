// SPDX-License-Identifier: GPL-3.0-or-later
#include "SwipeDetector.h"

#include "core/state/NotchState.h"

#include <cmath>

#include <QInputDevice>
#include <QWheelEvent>

ScrollSample scrollSampleOf(const QWheelEvent& event, bool naturalScrolling) {
    ScrollSample sample;
    const QPoint pixels = event.pixelDelta();
    const QInputDevice* device = event.device();
    // A touchpad counts as precise even when an event carries no pixel delta.
    sample.precise = !pixels.isNull() || (device && device->type() == QInputDevice::DeviceType::TouchPad);
    sample.momentum = event.phase() == Qt::ScrollMomentum;
    switch (event.phase()) {
    case Qt::NoScrollPhase:
        sample.phase = ScrollSample::Phase::none;
        break;
    case Qt::ScrollBegin:
        sample.phase = ScrollSample::Phase::began;
        break;
    case Qt::ScrollUpdate:
    // Momentum events map to changed, but the momentum flag set above makes scrolled drop them.
    case Qt::ScrollMomentum:
        sample.phase = ScrollSample::Phase::changed;
        break;
    case Qt::ScrollEnd:
        sample.phase = ScrollSample::Phase::ended;
        break;
    }
    // Pixel deltas are points already; a wheel's eighths of a degree count 15 a notch.
    const QPointF delta = pixels.isNull() ? QPointF(event.angleDelta()) / 8.0 : QPointF(pixels);
    sample.deltaX = delta.x();
    sample.deltaY = delta.y();
    // Where the platform does report the inversion, the device setting says the same thing again.
    sample.inverted = event.inverted() || naturalScrolling;
    return sample;
}

void SwipeDetector::begin() {
    m_swipeX = 0;
    m_swipeDone = false;
}

void SwipeDetector::scrolled(const ScrollSample& sample) {
    if (!sample.precise || sample.momentum)
        return;
    // Without a hasSong callback no swipe is ever counted.
    if (!hasSong || !hasSong())
        return;
    // Swipes count only over the closed notch or the open card's home tab.
    if (m_state.isOpen() && m_state.tab() != Tab::home)
        return;

    using Phase = ScrollSample::Phase;
    if (sample.phase == Phase::began || sample.phase == Phase::mayBegin)
        begin();
    // Without phases, the first event after a pause starts a new sum, and every event schedules a
    // new pause end that clears the sum once events stop.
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
    // Only one swipe fires per gesture. The sum must exceed 45, and the event itself must be at
    // least as horizontal as it is vertical. Example: uninverted deltaX of -20, -20 and -10 sums
    // to 20, 40 and 50; at 50 it fires with left false.
    if (m_swipeDone || std::abs(m_swipeX) <= threshold || std::abs(sample.deltaX) < std::abs(sample.deltaY))
        return;
    m_swipeDone = true;
    if (onSwipe)
        onSwipe(m_swipeX < 0);
}
