// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/Clock.h"
#include "platform/Scheduler.h"

#include <functional>
#include <optional>

#include <QObject>
#include <QString>

// The one countdown of the application: a plain countdown of any length, or an
// endless focus cycle of 25-minute work rounds and 5- or 15-minute breaks.
// Idle, running and paused are told apart by `end` and `pausedLeft` alone.
class TimerModel final : public QObject {
    Q_OBJECT

public:
    static constexpr double workLength = 1500;
    static constexpr double shortBreak = 300;
    static constexpr double longBreak = 900;
    static constexpr double smallestInterval = 0.05;
    // The end of a step is awaited from this far out with a precise timer; the
    // long wait before it may be batched by the system and end a little late.
    static constexpr double finalStretch = 1.0;

    TimerModel(Clock& clock, Scheduler& scheduler, QObject* parent = nullptr);

    double total() const { return m_total; }
    std::optional<Instant> end() const { return m_end; }
    std::optional<double> pausedLeft() const { return m_pausedLeft; }
    std::optional<int> focusRound() const { return m_focusRound; }
    bool focusBreak() const { return m_focusBreak; }

    bool isRunning() const { return m_end.has_value(); }
    double remaining(Instant at) const;
    std::optional<QString> focusLabel() const;

    void start(double seconds);
    void startFocus(double workSeconds);
    void pause();
    void resume();
    void add(double seconds);
    void cancel();
    // Measures the running step against the wall clock again, after something
    // that stopped the timers but not the clock: a suspend. A step whose end
    // has passed ends now.
    void recheck();

    // Countdown text: whole seconds rounded up, "m:ss" below an hour, "h:mm:ss" from there on.
    static QString clock(double seconds);

    std::function<void()> onFinish;
    std::function<void(bool breakBegins)> onFocusStep;

signals:
    // Any of the fields above changed.
    void changed();

private:
    void run(double seconds);
    void waitFor(double seconds);
    void fired();

    Clock& m_clock;
    Scheduler& m_scheduler;
    double m_total = 0;
    std::optional<Instant> m_end;
    std::optional<double> m_pausedLeft;
    std::optional<int> m_focusRound;
    bool m_focusBreak = false;
    TaskHandle m_fire;
};
