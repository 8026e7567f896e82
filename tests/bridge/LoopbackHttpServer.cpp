// SPDX-License-Identifier: GPL-3.0-or-later
#include "LoopbackHttpServer.h"

#include <algorithm>

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace tobrin::bridge::test {

namespace {

using tobrin::test::readRequestHead;
using tobrin::test::sendAll;
using tobrin::test::waitForPeerToLeave;

std::string requestPath(const std::string& request) {
    const size_t start = request.find(' ');
    if (start == std::string::npos)
        return {};
    const size_t end = request.find(' ', start + 1);
    return request.substr(start + 1, end == std::string::npos ? std::string::npos : end - start - 1);
}

// Every status but 200 gets the reason "Error"; the length comes from the body, and "Connection:
// close" lets the client take the end of the connection as the end of the answer.
std::string response(int status, const std::string& body) {
    return "HTTP/1.1 " + std::to_string(status) + (status == 200 ? " OK" : " Error") +
           "\r\nContent-Type: image/png\r\nContent-Length: " + std::to_string(body.size()) +
           "\r\nConnection: close\r\n\r\n" + body;
}

} // namespace

LoopbackHttpServer::LoopbackHttpServer(std::string body, bool holdAnswers)
    : m_body(std::move(body)), m_holding(holdAnswers) {}

// The stop flag is set and the hold cleared before the listener stops, so every connection waiting
// in serve wakes up and none stays blocked on the condition variable.
LoopbackHttpServer::~LoopbackHttpServer() {
    {
        const std::lock_guard lock(m_mutex);
        m_stopping = true;
        m_holding = false;
    }
    m_changed.notify_all();
    m_listener.stop();
}

// Keys are matched exactly against requestPath's result; a second call for the same path replaces
// the whole route, including any failures still left to give.
void LoopbackHttpServer::route(const std::string& path, Route route) {
    const std::lock_guard lock(m_mutex);
    m_routes[path] = std::move(route);
}

void LoopbackHttpServer::release() {
    {
        const std::lock_guard lock(m_mutex);
        m_holding = false;
    }
    m_changed.notify_all();
}

// Returns false if the timeout passes first; hanging connections never add to this count.
bool LoopbackHttpServer::waitForAnswered(int count, std::chrono::milliseconds timeout) {
    std::unique_lock lock(m_mutex);
    return m_changed.wait_for(lock, timeout, [&] { return m_answered >= count; });
}

bool LoopbackHttpServer::waitForRequests(int count, std::chrono::milliseconds timeout) {
    std::unique_lock lock(m_mutex);
    return m_changed.wait_for(lock, timeout, [&] { return m_requests >= count; });
}

// operator[] inserts a zero entry for a path never requested, so the answer is 0 for it.
int LoopbackHttpServer::requestsFor(const std::string& path) {
    const std::lock_guard lock(m_mutex);
    return m_requestsByPath[path];
}

int LoopbackHttpServer::abandonedFor(const std::string& path) {
    const std::lock_guard lock(m_mutex);
    return m_abandonedByPath[path];
}

// True at once when no connection is hanging, which includes the case where no hanging route was
// ever requested.
bool LoopbackHttpServer::waitForHangingAbandoned(std::chrono::milliseconds timeout) {
    std::unique_lock lock(m_mutex);
    return m_changed.wait_for(lock, timeout, [&] { return m_hanging == 0; });
}

void LoopbackHttpServer::serve(int connection) {
    const std::string request = readRequestHead(connection);
    const std::string path = requestPath(request);
    std::string answer;
    bool hang = false;
    {
        std::unique_lock lock(m_mutex);
        // The request is counted and announced before any routing or holding, so waitForRequests
        // sees it even while its answer is held back.
        ++m_requests;
        ++m_requestsByPath[path];
        m_changed.notify_all();
        const auto found = m_routes.find(path);
        if (found == m_routes.end()) {
            // An unrouted path waits here until release() or the destructor; the wait gives up the
            // mutex meanwhile, so other connections and the test can still take it.
            m_changed.wait(lock, [this] { return !m_holding || m_stopping; });
            answer = response(200, m_body);
        } else if (found->second.hang) {
            hang = true;
            ++m_hanging;
        } else if (found->second.failuresFirst > 0) {
            // The stored route is changed in place: with failuresFirst at 2, the first two
            // requests get 500 with "broken" and the third gets the body.
            --found->second.failuresFirst;
            answer = response(500, "broken");
        } else {
            answer = response(200, found->second.body);
        }
        // During shutdown no connection waits on the hanging branch for its client; it takes the
        // sending branch instead.
        if (m_stopping)
            hang = false;
    }
    if (hang) {
        // Nothing is ever sent; the client has to give up on its own.
        waitForPeerToLeave(connection);
        const std::lock_guard lock(m_mutex);
        --m_hanging;
        // Connections ended by shutdown are not counted as given up by the client.
        if (!m_stopping)
            ++m_abandonedByPath[path];
    } else {
        // After sending, only the write side is shut, so the connection stays readable until the
        // client leaves.
        sendAll(connection, answer);
        // Wait for the client to hang up, so "answered" means the download is over on its side.
        shutdown(connection, SHUT_WR);
        waitForPeerToLeave(connection);
    }
    {
        const std::lock_guard lock(m_mutex);
        if (!hang)
            ++m_answered;
    }
    m_changed.notify_all();
}

} // namespace tobrin::bridge::test
