// SPDX-License-Identifier: GPL-3.0-or-later
#include "ManualScheduler.h"

#include <algorithm>
#include <limits>

// sequence orders tasks due at the same instant; a repeating task takes a fresh one after each
// run, so it goes behind tasks queued before then.
struct ManualScheduler::Task final : ScheduledTask {
    Instant due = 0;
    double interval = 0; // 0 for one-shot tasks
    std::uint64_t sequence = 0;
    bool pending = true;
    std::function<void()> work;

    void cancel() override { pending = false; }
    bool isPending() const override { return pending; }
};

std::shared_ptr<ManualScheduler::Task> ManualScheduler::add(double seconds, double interval,
                                                            std::function<void()> work) {
    auto task = std::make_shared<Task>();
    // A negative delay is clamped to zero, so the task is due at once and runs on the next
    // advance, even advance(0).
    task->due = m_now + std::max(seconds, 0.0);
    task->interval = interval;
    task->sequence = m_sequence++;
    task->work = std::move(work);
    m_tasks.push_back(task);
    return task;
}

TaskHandle ManualScheduler::after(double seconds, std::function<void()> task) {
    return TaskHandle(add(seconds, 0, std::move(task)));
}

TaskHandle ManualScheduler::every(double seconds, std::function<void()> task) {
    // A zero interval would spin forever in advance().
    const double interval = std::max(seconds, 0.001);
    return TaskHandle(add(interval, interval, std::move(task)));
}

void ManualScheduler::advance(double seconds) {
    const Instant target = m_now + std::max(seconds, 0.0);
    for (;;) {
        // Cancelled and finished tasks are swept on every pass, so a cancel() made by a running
        // task stops its target before it can be picked.
        std::erase_if(m_tasks, [](const auto& task) { return !task->pending; });
        auto next = std::min_element(m_tasks.begin(), m_tasks.end(), [](const auto& a, const auto& b) {
            return a->due != b->due ? a->due < b->due : a->sequence < b->sequence;
        });
        if (next == m_tasks.end() || (*next)->due > target)
            break;
        std::shared_ptr<Task> task = *next;
        m_now = std::max(m_now, task->due);
        if (task->interval > 0) {
            task->due += task->interval;
            task->sequence = m_sequence++;
        } else {
            // A one-shot is marked done before its work runs, so isPending() is already false
            // inside the work.
            task->pending = false;
        }
        task->work();
    }
    // Example: every(1) with advance(2.5) runs at now+1 and now+2, then leaves now at now+2.5 with
    // the next run due at now+3.
    m_now = target;
}

bool ManualScheduler::hasPending() const {
    return pendingCount() > 0;
}

std::size_t ManualScheduler::pendingCount() const {
    return std::count_if(m_tasks.begin(), m_tasks.end(), [](const auto& task) { return task->pending; });
}
