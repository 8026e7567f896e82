// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace tobrin::test {

// Listens on 127.0.0.1 on a port the system picks and hands each connection to
// `serve` on a thread of its own, then closes it. stop() (also run on
// destruction) shuts every open connection down, so a held or hanging answer
// ends, and joins every thread; owners call it first in their destructor, after
// waking whatever their serve functions wait for.
class LoopbackListener final {
public:
    explicit LoopbackListener(std::function<void(int connection)> serve);
    ~LoopbackListener();
    LoopbackListener(const LoopbackListener&) = delete;
    LoopbackListener& operator=(const LoopbackListener&) = delete;

    bool isListening() const { return m_port != 0; }
    std::string url(const std::string& path) const;
    void stop();

private:
    void accept();

    std::function<void(int)> m_serve;
    int m_listener = -1;
    int m_port = 0;
    std::mutex m_mutex;
    bool m_stopping = false;
    std::vector<int> m_connections;
    std::vector<std::thread> m_workers;
    std::thread m_acceptor;
};

// Sends all of `bytes`, or as much as the peer takes before it goes away;
// false when the peer went away first.
bool sendAll(int connection, const std::string& bytes);

// Reads an HTTP request up to the blank line after its head (and whatever came with it), or what
// arrived before the peer went away.
std::string readRequestHead(int connection);

// Returns once the peer has closed its side, or the listener stops and shuts the connection down.
void waitForPeerToLeave(int connection);

} // namespace tobrin::test
