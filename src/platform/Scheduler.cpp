// SPDX-License-Identifier: GPL-3.0-or-later
#include "Scheduler.h"

TaskHandle& TaskHandle::operator=(TaskHandle&& other) noexcept {
    if (this != &other) {
        // The task this handle owned is cancelled before the other's is taken over, so it cannot
        // fire.
        cancel();
        m_task = std::move(other.m_task);
    }
    return *this;
}

void TaskHandle::cancel() {
    if (!m_task)
        return;
    m_task->cancel();
    m_task.reset();
}
