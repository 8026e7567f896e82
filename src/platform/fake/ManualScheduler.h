// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/Clock.h"
#include "platform/Scheduler.h"

#include <cstdint>
#include <memory>
#include <vector>

// Virtual time for tests: nothing runs until the test advances the clock, and
// then every task that falls due runs in order of its due time, with now()
// reading that due time while it runs.
class ManualScheduler final : public Scheduler, public Clock {
public:
    // 2026-01-01 00:00:00 UTC, so instants look like real dates.
    static constexpr Instant startTime = 1767225600.0;

    explicit ManualScheduler(Instant start = startTime) : m_now(start) {}

    Instant now() const override { return m_now; }

    TaskHandle after(double seconds, std::function<void()> task) override;
    TaskHandle every(double seconds, std::function<void()> task) override;

    void advance(double seconds);
    void runDueTasks() { advance(0); }
    bool hasPending() const;
    std::size_t pendingCount() const;

private:
    struct Task;
    std::shared_ptr<Task> add(double seconds, double interval, std::function<void()> work);

    Instant m_now;
    std::uint64_t m_sequence = 0;
    std::vector<std::shared_ptr<Task>> m_tasks;
};
