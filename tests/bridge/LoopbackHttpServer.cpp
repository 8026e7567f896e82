#include "LoopbackHttpServer.h"

#include <algorithm>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace tobrin::bridge::test {

namespace {

std::string requestPath(const std::string& request) {
    const size_t start = request.find(' ');
    if (start == std::string::npos)
        return {};
    const size_t end = request.find(' ', start + 1);
    return request.substr(start + 1, end == std::string::npos ? std::string::npos : end - start - 1);
}

void sendAll(int connection, const std::string& answer) {
    size_t sent = 0;
    while (sent < answer.size()) {
        const ssize_t count = send(connection, answer.data() + sent, answer.size() - sent, MSG_NOSIGNAL);
        if (count <= 0)
            break;
        sent += static_cast<size_t>(count);
    }
}

std::string response(int status, const std::string& body) {
    return "HTTP/1.1 " + std::to_string(status) + (status == 200 ? " OK" : " Error") +
           "\r\nContent-Type: image/png\r\nContent-Length: " + std::to_string(body.size()) +
           "\r\nConnection: close\r\n\r\n" + body;
}

} // namespace

LoopbackHttpServer::LoopbackHttpServer(std::string body, bool holdAnswers)
    : m_body(std::move(body)), m_holding(holdAnswers) {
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
    m_thread = std::thread([this] { accept(); });
}

LoopbackHttpServer::~LoopbackHttpServer() {
    {
        const std::lock_guard lock(m_mutex);
        m_stopping = true;
        m_holding = false;
        for (const int connection : m_connections)
            shutdown(connection, SHUT_RDWR);
    }
    m_changed.notify_all();
    if (m_listener >= 0)
        shutdown(m_listener, SHUT_RDWR);
    if (m_thread.joinable())
        m_thread.join();
    for (std::thread& worker : m_workers)
        worker.join();
    if (m_listener >= 0)
        close(m_listener);
}

std::string LoopbackHttpServer::url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(m_port) + path;
}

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

bool LoopbackHttpServer::waitForAnswered(int count, std::chrono::milliseconds timeout) {
    std::unique_lock lock(m_mutex);
    return m_changed.wait_for(lock, timeout, [&] { return m_answered >= count; });
}

bool LoopbackHttpServer::waitForRequests(int count, std::chrono::milliseconds timeout) {
    std::unique_lock lock(m_mutex);
    return m_changed.wait_for(lock, timeout, [&] { return m_requests >= count; });
}

int LoopbackHttpServer::requestsFor(const std::string& path) {
    const std::lock_guard lock(m_mutex);
    return m_requestsByPath[path];
}

int LoopbackHttpServer::abandonedFor(const std::string& path) {
    const std::lock_guard lock(m_mutex);
    return m_abandonedByPath[path];
}

bool LoopbackHttpServer::waitForHangingAbandoned(std::chrono::milliseconds timeout) {
    std::unique_lock lock(m_mutex);
    return m_changed.wait_for(lock, timeout, [&] { return m_hanging == 0; });
}

void LoopbackHttpServer::accept() {
    for (;;) {
        const int connection = accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
        if (connection < 0)
            return;
        const std::lock_guard lock(m_mutex);
        if (m_stopping) {
            close(connection);
            return;
        }
        m_connections.push_back(connection);
        m_workers.emplace_back([this, connection] { serve(connection); });
    }
}

// Returns once the client has closed its side, or the server stops and shuts the socket.
void LoopbackHttpServer::waitForClientToLeave(int connection) {
    char buffer[4096];
    while (recv(connection, buffer, sizeof buffer, 0) > 0) {
    }
}

void LoopbackHttpServer::serve(int connection) {
    std::string request;
    char buffer[4096];
    while (request.find("\r\n\r\n") == std::string::npos) {
        const ssize_t count = recv(connection, buffer, sizeof buffer, 0);
        if (count <= 0)
            break;
        request.append(buffer, static_cast<size_t>(count));
    }
    const std::string path = requestPath(request);
    std::string answer;
    bool hang = false;
    {
        std::unique_lock lock(m_mutex);
        ++m_requests;
        ++m_requestsByPath[path];
        m_changed.notify_all();
        const auto found = m_routes.find(path);
        if (found == m_routes.end()) {
            m_changed.wait(lock, [this] { return !m_holding || m_stopping; });
            answer = response(200, m_body);
        } else if (found->second.hang) {
            hang = true;
            ++m_hanging;
        } else if (found->second.failuresFirst > 0) {
            --found->second.failuresFirst;
            answer = response(500, "broken");
        } else {
            answer = response(200, found->second.body);
        }
        if (m_stopping)
            hang = false;
    }
    if (hang) {
        // Nothing is ever sent; the client has to give up on its own.
        waitForClientToLeave(connection);
        const std::lock_guard lock(m_mutex);
        --m_hanging;
        if (!m_stopping)
            ++m_abandonedByPath[path];
    } else {
        sendAll(connection, answer);
        // Wait for the client to hang up, so "answered" means the download is over on its side.
        shutdown(connection, SHUT_WR);
        waitForClientToLeave(connection);
    }
    {
        const std::lock_guard lock(m_mutex);
        if (!hang)
            ++m_answered;
        m_connections.erase(std::find(m_connections.begin(), m_connections.end(), connection));
        close(connection);
    }
    m_changed.notify_all();
}

} // namespace tobrin::bridge::test
