// SPDX-License-Identifier: GPL-3.0-or-later
#include "LoopbackListener.h"

#include <algorithm>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace tobrin::test {

// Port 0 in the bind lets the system pick a free port, read back by getsockname; if any step
// fails, m_port stays 0, isListening() is false and no acceptor thread runs.
LoopbackListener::LoopbackListener(std::function<void(int connection)> serve) : m_serve(std::move(serve)) {
    m_listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (m_listener < 0 || bind(m_listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        listen(m_listener, 16) != 0 ||
        getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &length) != 0)
        return;
    m_port = ntohs(address.sin_port);
    m_acceptor = std::thread([this] { accept(); });
}

LoopbackListener::~LoopbackListener() {
    // stop() comes first, so no thread still uses the listening socket when it is closed.
    stop();
    if (m_listener >= 0)
        close(m_listener);
}

std::string LoopbackListener::url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(m_port) + path;
}

void LoopbackListener::stop() {
    {
        // Connections are shut down under the mutex, since workers remove and close theirs under
        // it too, so only still-open sockets are touched.
        const std::lock_guard lock(m_mutex);
        m_stopping = true;
        for (const int connection : m_connections)
            shutdown(connection, SHUT_RDWR);
    }
    // Shutting the listening socket down makes the blocked accept4 fail, which ends the acceptor
    // loop.
    if (m_listener >= 0)
        shutdown(m_listener, SHUT_RDWR);
    if (m_acceptor.joinable())
        m_acceptor.join();
    // Workers are joined only after the acceptor, the one thread that adds to m_workers.
    for (std::thread& worker : m_workers)
        if (worker.joinable())
            worker.join();
}

void LoopbackListener::accept() {
    for (;;) {
        const int connection = accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
        if (connection < 0)
            return;
        const std::lock_guard lock(m_mutex);
        // A connection that arrives once stopping has begun is closed unserved.
        if (m_stopping) {
            close(connection);
            return;
        }
        m_connections.push_back(connection);
        m_workers.emplace_back([this, connection] {
            m_serve(connection);
            const std::lock_guard lock(m_mutex);
            m_connections.erase(std::find(m_connections.begin(), m_connections.end(), connection));
            close(connection);
        });
    }
}

bool sendAll(int connection, const std::string& bytes) {
    size_t sent = 0;
    while (sent < bytes.size()) {
        // MSG_NOSIGNAL turns a closed peer into a failed send instead of a SIGPIPE that would end
        // the test process; partial sends continue where the last one stopped.
        const ssize_t count = send(connection, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (count <= 0)
            return false;
        sent += static_cast<size_t>(count);
    }
    return true;
}

std::string readRequestHead(int connection) {
    std::string request;
    char buffer[4096];
    while (request.find("\r\n\r\n") == std::string::npos) {
        const ssize_t count = recv(connection, buffer, sizeof buffer, 0);
        if (count <= 0)
            break;
        request.append(buffer, static_cast<size_t>(count));
    }
    return request;
}

void waitForPeerToLeave(int connection) {
    char buffer[4096];
    // recv gives 0 or fails on close or shutdown; anything received before that is discarded.
    while (recv(connection, buffer, sizeof buffer, 0) > 0) {
    }
}

} // namespace tobrin::test
