// SPDX-License-Identifier: GPL-3.0-or-later
#include "QtScheduler.h"

#include <algorithm>
#include <cmath>

#include <QTimer>

namespace {

class QtTask final : public ScheduledTask {
public:
    QtTask(std::function<void()> work, bool repeating) : m_work(std::move(work)), m_repeating(repeating) {}

    ~QtTask() override {
        // The timer may be the sender of the signal that is running right now.
        if (m_timer)
            m_timer->deleteLater();
    }

    static std::shared_ptr<QtTask> start(double seconds, std::function<void()> work, bool repeating) {
        auto task = std::make_shared<QtTask>(std::move(work), repeating);
        task->m_timer = new QTimer;
        task->m_timer->setSingleShot(!repeating);
        // Short delays need to be exact (timer end-of-step, peeks); coarse timers
        // may be up to 5 % late, which is fine for long ones.
        task->m_timer->setTimerType(seconds < 20 ? Qt::PreciseTimer : Qt::CoarseTimer);
        const int msec = static_cast<int>(std::clamp(std::ceil(seconds * 1000.0), 0.0, 2.0e9));
        std::weak_ptr<QtTask> weak = task;
        QObject::connect(task->m_timer, &QTimer::timeout, task->m_timer, [weak] {
            // Keep the task alive while its work runs, even if the work drops the handle.
            if (auto self = weak.lock())
                self->fire();
        });
        task->m_timer->start(msec);
        return task;
    }

    void cancel() override {
        m_pending = false;
        if (m_timer)
            m_timer->stop();
    }

    bool isPending() const override { return m_pending; }

private:
    void fire() {
        if (!m_pending)
            return;
        if (!m_repeating)
            m_pending = false;
        m_work();
    }

    std::function<void()> m_work;
    QTimer* m_timer = nullptr;
    bool m_repeating;
    bool m_pending = true;
};

} // namespace

TaskHandle QtScheduler::after(double seconds, std::function<void()> task) {
    return TaskHandle(QtTask::start(seconds, std::move(task), false));
}

TaskHandle QtScheduler::every(double seconds, std::function<void()> task) {
    return TaskHandle(QtTask::start(seconds, std::move(task), true));
}
