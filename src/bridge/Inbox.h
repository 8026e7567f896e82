// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <functional>
#include <mutex>
#include <vector>

namespace tobrin::bridge {

// Hands work from the reader and fetch threads to the event loop, which owns every sd-bus call.
// The loop watches fd() and runs what take() returns; posting never blocks on the loop.
class Inbox final {
public:
    using Task = std::function<void()>;

    Inbox();
    ~Inbox();
    Inbox(const Inbox&) = delete;
    Inbox& operator=(const Inbox&) = delete;

    bool isOpen() const { return m_eventFd >= 0; }
    int fd() const { return m_eventFd; }

    void post(Task task);
    std::vector<Task> take();

private:
    int m_eventFd = -1;
    std::mutex m_mutex;
    std::vector<Task> m_tasks;
};

} // namespace tobrin::bridge
