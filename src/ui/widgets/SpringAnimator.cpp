// SPDX-License-Identifier: GPL-3.0-or-later
#include "SpringAnimator.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

// Long frames (a busy main thread, a suspended session) must not turn into a
// jump; the spring simply runs a little slower then.
constexpr double longestFrame = 0.05;

// The exact motion of a unit mass on the spring over `time`, from displacement
// `offset` and `speed`. Exact rather than stepped, so the curve does not depend
// on the frame rate.
void move(double& offset, double& speed, const Spring& spring, double time) {
    // The response is a period, so omega = 2π / response: a 0.25 s response gives about 25.1
    // rad/s. The tiny floor prevents division by zero, and negative damping is treated as none.
    const double omega = 2 * std::numbers::pi / std::max(spring.response, 1e-6);
    const double zeta = std::max(spring.dampingFraction, 0.0);
    // Underdamped: the offset follows e^(−ζωt)(x₀·cos ω_d t + b·sin ω_d t), where b is chosen so
    // the motion starts at the current speed.
    if (zeta < 1) {
        const double decay = zeta * omega;
        const double damped = omega * std::sqrt(1 - zeta * zeta);
        const double b = (speed + decay * offset) / damped;
        const double envelope = std::exp(-decay * time);
        const double c = std::cos(damped * time);
        const double s = std::sin(damped * time);
        const double newOffset = envelope * (offset * c + b * s);
        // The new speed is the time derivative of the offset expression above, evaluated at the
        // same instant.
        const double newSpeed = envelope * (speed * c - (decay * b + offset * damped) * s);
        offset = newOffset;
        speed = newSpeed;
        return;
    }
    // Critically damped: the offset is (x₀ + (v₀ + ω·x₀)t)·e^(−ωt), which has no oscillation.
    if (zeta == 1) {
        const double envelope = std::exp(-omega * time);
        const double c = speed + omega * offset;
        offset = envelope * (offset + c * time);
        speed = envelope * (speed - omega * c * time);
        return;
    }
    // Overdamped: two real negative roots, with c1 and c2 fitted so that offset and speed match at
    // time 0.
    const double root = omega * std::sqrt(zeta * zeta - 1);
    const double r1 = -zeta * omega + root;
    const double r2 = -zeta * omega - root;
    const double c1 = (speed - r2 * offset) / (r1 - r2);
    const double c2 = offset - c1;
    const double e1 = std::exp(r1 * time);
    const double e2 = std::exp(r2 * time);
    offset = c1 * e1 + c2 * e2;
    speed = r1 * c1 * e1 + r2 * c2 * e2;
}

} // namespace

// Every channel starts at rest, with value and target both 0.
SpringAnimator::SpringAnimator(int channels, QObject* parent)
    : QObject(parent), m_channels(static_cast<std::size_t>(channels)) {
    m_timer.setTimerType(Qt::PreciseTimer);
    // A frameSeconds of 0.016 gives a 16 ms interval. The timer is not started here but only by
    // startTimer, once something moves.
    m_timer.setInterval(static_cast<int>(std::lround(frameSeconds * 1000)));
    connect(&m_timer, &QTimer::timeout, this, &SpringAnimator::frame);
}

bool SpringAnimator::isMoving() const {
    return std::any_of(m_channels.begin(), m_channels.end(), [](const Channel& c) { return c.moving; });
}

// The spring is stored even when the call changes nothing, so the next step uses the latest
// spring. A new target keeps the channel's velocity.
void SpringAnimator::animateTo(int channel, double target, Spring spring) {
    Channel& c = m_channels[channel];
    c.spring = spring;
    // The call is skipped when the target is unchanged and the channel is either already heading
    // there or already resting on it.
    if (c.target == target && (c.moving || c.value == target))
        return;
    c.target = target;
    c.moving = true;
    startTimer();
}

void SpringAnimator::jumpTo(int channel, double value) {
    Channel& c = m_channels[channel];
    c.value = value;
    c.target = value;
    c.velocity = 0;
    // Velocity is zeroed so a later animateTo starts from rest. The timer stops only if no other
    // channel is still moving.
    c.moving = false;
    if (!isMoving())
        m_timer.stop();
}

void SpringAnimator::advance(double seconds) {
    if (!isMoving())
        return;
    for (Channel& c : m_channels) {
        if (!c.moving)
            continue;
        // The solver works on the offset from the target, so every channel settles towards 0
        // whatever its target.
        double offset = c.value - c.target;
        move(offset, c.velocity, c.spring, seconds);
        c.value = c.target + offset;
        // Once both distance and speed fall below their thresholds, the channel snaps exactly onto
        // its target so that tests and painting see the exact value.
        if (std::abs(offset) < restDistance && std::abs(c.velocity) < restSpeed) {
            c.value = c.target;
            c.velocity = 0;
            c.moving = false;
        }
    }
    // stepped fires on the final step too, so listeners paint the resting value before settled
    // arrives.
    emit stepped();
    if (!isMoving()) {
        m_timer.stop();
        emit settled();
    }
}

// A running timer keeps its frame clock. Otherwise the elapsed timer restarts so the first frame
// measures only from now.
void SpringAnimator::startTimer() {
    if (m_timer.isActive())
        return;
    m_sinceFrame.start();
    m_timer.start();
}

void SpringAnimator::frame() {
    const double elapsed = m_sinceFrame.nsecsElapsed() / 1e9;
    m_sinceFrame.start();
    // Real elapsed time drives the motion, capped at 0.05 s per frame.
    advance(std::min(elapsed, longestFrame));
}
