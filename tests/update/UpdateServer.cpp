#include "UpdateServer.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

#include <sys/socket.h>
#include <unistd.h>

namespace {

using tobrin::test::readRequestHead;
using tobrin::test::sendAll;
using tobrin::test::waitForPeerToLeave;

std::string headerValue(const std::string& request, const std::string& name) {
    std::string lower = request;
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return std::tolower(c); });
    const std::string key = "\r\n" + name + ":";
    const size_t start = lower.find(key);
    if (start == std::string::npos)
        return {};
    size_t begin = start + key.size();
    while (begin < request.size() && request[begin] == ' ')
        ++begin;
    return request.substr(begin, request.find("\r\n", begin) - begin);
}

std::string reason(int status) {
    switch (status) {
    case 200:
        return "OK";
    case 302:
        return "Found";
    case 404:
        return "Not Found";
    default:
        return "Status";
    }
}

} // namespace

UpdateServer::UpdateServer() = default;

UpdateServer::~UpdateServer() {
    m_listener.stop();
}

void UpdateServer::route(const std::string& path, Route route) {
    const std::lock_guard lock(m_mutex);
    m_routes[path] = std::move(route);
}

int UpdateServer::requestCount(const std::string& path) {
    const std::lock_guard lock(m_mutex);
    return m_requests[path];
}

std::string UpdateServer::lastUserAgent(const std::string& path) {
    const std::lock_guard lock(m_mutex);
    return m_userAgents[path];
}

long long UpdateServer::endlessBytesSent() {
    const std::lock_guard lock(m_mutex);
    return m_endlessBytes;
}

void UpdateServer::serve(int connection) {
    const std::string request = readRequestHead(connection);
    const size_t pathStart = request.find(' ') + 1;
    const std::string path = request.substr(pathStart, request.find(' ', pathStart) - pathStart);

    Route route{404, "not found", Route::Mode::whole, {}};
    {
        const std::lock_guard lock(m_mutex);
        ++m_requests[path];
        m_userAgents[path] = headerValue(request, "user-agent");
        if (const auto found = m_routes.find(path); found != m_routes.end())
            route = found->second;
    }

    if (route.mode == Route::Mode::endlessChunked) {
        serveEndless(connection, route);
        return;
    }

    std::string head = "HTTP/1.1 " + std::to_string(route.status) + " " + reason(route.status) +
                       "\r\nContent-Length: " + std::to_string(route.body.size()) +
                       "\r\nConnection: close\r\n";
    if (!route.location.empty())
        head += "Location: " + route.location + "\r\n";
    head += "\r\n";

    switch (route.mode) {
    case Route::Mode::whole:
        sendAll(connection, head + route.body);
        break;
    case Route::Mode::stopHalfway:
    case Route::Mode::closeHalfway:
        sendAll(connection, head + route.body.substr(0, route.body.size() / 2));
        break;
    case Route::Mode::neverAnswer:
    case Route::Mode::endlessChunked:
        break;
    }
    if (route.mode == Route::Mode::stopHalfway || route.mode == Route::Mode::neverAnswer) {
        // Silence until the client gives up and hangs up, or the server stops.
        waitForPeerToLeave(connection);
    } else {
        shutdown(connection, SHUT_WR);
        waitForPeerToLeave(connection);
    }
}

void UpdateServer::serveEndless(int connection, const Route& route) {
    constexpr long long limit = 512LL << 20;
    const auto chunk = [](const std::string& data) {
        char size[32];
        std::snprintf(size, sizeof size, "%zx\r\n", data.size());
        return size + data + "\r\n";
    };
    if (!sendAll(connection, "HTTP/1.1 " + std::to_string(route.status) + " " + reason(route.status) +
                                 "\r\nTransfer-Encoding: chunked\r\nConnection: close\r\n\r\n"))
        return;
    long long sent = 0;
    if (!route.body.empty() && sendAll(connection, chunk(route.body)))
        sent += static_cast<long long>(route.body.size());
    const std::string filler = chunk(std::string(64 * 1024, 'x'));
    while (sent < limit && sendAll(connection, filler))
        sent += 64 * 1024;
    {
        const std::lock_guard lock(m_mutex);
        m_endlessBytes += sent;
    }
    shutdown(connection, SHUT_RDWR);
}
