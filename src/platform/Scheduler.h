// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <functional>
#include <memory>

// One scheduled piece of work, shared between the scheduler that runs it and
// the handle that owns it.
class ScheduledTask {
public:
    virtual ~ScheduledTask() = default;
    virtual void cancel() = 0;
    virtual bool isPending() const = 0;
};

// Owns a scheduled task: dropping or reassigning the handle cancels the task,
// so a model's timers never outlive the model. Cancelling from inside the
// task's own callback is allowed.
class TaskHandle final {
public:
    TaskHandle() = default;
    explicit TaskHandle(std::shared_ptr<ScheduledTask> task) : m_task(std::move(task)) {}
    TaskHandle(const TaskHandle&) = delete;
    TaskHandle& operator=(const TaskHandle&) = delete;
    TaskHandle(TaskHandle&& other) noexcept = default;
    TaskHandle& operator=(TaskHandle&& other) noexcept;
    ~TaskHandle() { cancel(); }

    void cancel();
    bool isPending() const { return m_task && m_task->isPending(); }

private:
    std::shared_ptr<ScheduledTask> m_task;
};

// Every delay, timeout and repeating timer of the models goes through here:
// the application runs them on Qt timers, tests on a virtual clock.
class Scheduler {
public:
    virtual ~Scheduler() = default;
    [[nodiscard]] virtual TaskHandle after(double seconds, std::function<void()> task) = 0;
    [[nodiscard]] virtual TaskHandle every(double seconds, std::function<void()> task) = 0;
};
