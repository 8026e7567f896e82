// SPDX-License-Identifier: GPL-3.0-or-later
#include "Inbox.h"

#include <cstdint>
#include <utility>

#include <sys/eventfd.h>
#include <unistd.h>

namespace tobrin::bridge {

Inbox::Inbox() : m_eventFd(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}

Inbox::~Inbox() {
    if (m_eventFd >= 0)
        close(m_eventFd);
}

void Inbox::post(Task task) {
    {
        const std::lock_guard lock(m_mutex);
        m_tasks.push_back(std::move(task));
    }
    const uint64_t one = 1;
    // The counter only wakes the loop; a full counter still leaves it readable, so errors are moot.
    [[maybe_unused]] const ssize_t written = write(m_eventFd, &one, sizeof one);
}

std::vector<Inbox::Task> Inbox::take() {
    uint64_t count = 0;
    [[maybe_unused]] const ssize_t drained = read(m_eventFd, &count, sizeof count);
    const std::lock_guard lock(m_mutex);
    return std::exchange(m_tasks, {});
}

} // namespace tobrin::bridge
