// SPDX-License-Identifier: GPL-3.0-or-later
#include "TimerModel.h"

#include <algorithm>
#include <cmath>

TimerModel::TimerModel(Clock& clock, Scheduler& scheduler, QObject* parent)
    : QObject(parent), m_clock(clock), m_scheduler(scheduler) {}

// While running, the time left at the given instant, never negative; while paused, the frozen
// remainder; otherwise zero.
double TimerModel::remaining(Instant at) const {
    if (m_end)
        return std::max(*m_end - at, 0.0);
    return m_pausedLeft.value_or(0);
}

// Example: during the break after round 2 this reads "Break, after round 2".
std::optional<QString> TimerModel::focusLabel() const {
    if (!m_focusRound)
        return std::nullopt;
    if (m_focusBreak)
        return QStringLiteral("Break, after round %1").arg(*m_focusRound);
    return QStringLiteral("Focus, round %1").arg(*m_focusRound);
}

// A plain countdown: it drops any focus cycle and pause, and records seconds as the new total.
void TimerModel::start(double seconds) {
    m_focusRound.reset();
    m_focusBreak = false;
    m_total = seconds;
    m_pausedLeft.reset();
    run(seconds);
}

void TimerModel::startFocus(double workSeconds) {
    m_focusRound = 1;
    m_focusBreak = false;
    m_total = workSeconds;
    m_pausedLeft.reset();
    run(workSeconds);
}

// Freezes the remainder at the current clock and cancels the pending fire; resume restarts from
// that remainder.
void TimerModel::pause() {
    if (!m_end)
        return;
    m_pausedLeft = std::max(*m_end - m_clock.now(), 0.0);
    m_end.reset();
    m_fire.cancel();
    emit changed();
}

void TimerModel::resume() {
    if (!m_pausedLeft)
        return;
    const double left = *m_pausedLeft;
    m_pausedLeft.reset();
    run(left);
}

// Running: reschedules from the moved end. Paused: grows the frozen remainder. Idle: does nothing.
// Example: with 30 s left, adding 60 gives an end 90 s from now, and the total grows by 60.
void TimerModel::add(double seconds) {
    if (m_end) {
        m_total += seconds;
        run(*m_end - m_clock.now() + seconds);
        return;
    }
    if (m_pausedLeft) {
        m_total += seconds;
        *m_pausedLeft += seconds;
        emit changed();
    }
}

void TimerModel::cancel() {
    m_fire.cancel();
    m_end.reset();
    m_pausedLeft.reset();
    m_total = 0;
    m_focusRound.reset();
    m_focusBreak = false;
    emit changed();
}

// Rebuilds the wait from the stored end and the current clock; does nothing unless running.
void TimerModel::recheck() {
    if (!m_end)
        return;
    waitFor(*m_end - m_clock.now());
}

void TimerModel::run(double seconds) {
    m_end = m_clock.now() + seconds;
    // A zero or negative length still waits smallestInterval before firing.
    waitFor(std::max(seconds, smallestInterval));
    emit changed();
}

void TimerModel::waitFor(double seconds) {
    m_fire.cancel();
    // Inside the final stretch the fire is scheduled directly, clamped at zero for an end that has
    // already passed.
    if (seconds <= finalStretch) {
        m_fire = m_scheduler.after(std::max(seconds, 0.0), [this] { fired(); });
        return;
    }
    // The timers and the wall clock need not agree by the end (a late batched
    // timer, a clock adjustment), so the last stretch is measured from the clock.
    m_fire = m_scheduler.after(seconds - finalStretch, [this] { waitFor(*m_end - m_clock.now()); });
}

// A plain timer clears itself, emits changed and then calls onFinish. A focus cycle alternates
// work and breaks: a long break follows every fourth work round and a short break the others, and
// the round count rises after each break. Example: the end of round 4's work starts longBreak, and
// that break's end starts round 5.
void TimerModel::fired() {
    if (!m_focusRound) {
        m_end.reset();
        m_pausedLeft.reset();
        m_total = 0;
        emit changed();
        if (onFinish)
            onFinish();
        return;
    }
    const int round = *m_focusRound;
    const bool wasBreak = m_focusBreak;
    m_focusBreak = !wasBreak;
    double next = 0;
    if (wasBreak) {
        m_focusRound = round + 1;
        next = workLength;
    } else {
        next = round % 4 == 0 ? longBreak : shortBreak;
    }
    m_total = next;
    run(next);
    // The argument is true when a break has just begun.
    if (onFocusStep)
        onFocusStep(m_focusBreak);
}

QString TimerModel::clock(double seconds) {
    // Instants are doubles, so "25 minutes from now" can come back as
    // 1500.0000002; a microsecond of slack keeps that from showing as 25:01.
    const double whole = std::ceil(std::max(seconds, 0.0) - 1e-6);
    // Example: 3725 seconds gives 1:02:05, and 59.5 rounds up to 1:00. Under an hour the minutes
    // are not split into hours, so 125 reads 2:05.
    const long long total = std::max(0LL, static_cast<long long>(whole));
    const long long hours = total / 3600;
    const long long minutes = total % 3600 / 60;
    const long long secs = total % 60;
    if (total < 3600)
        return QString::asprintf("%lld:%02lld", total / 60, secs);
    return QString::asprintf("%lld:%02lld:%02lld", hours, minutes, secs);
}
