// SPDX-License-Identifier: GPL-3.0-or-later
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

// Searches a lowercased copy, so name must be given in lower case, but returns the value from the
// original text with its case intact. The leading \r\n keeps the request line from matching. A
// missing header yields an empty string; with no closing \r\n the value runs to the end.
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

// All maps are locked, because serve() runs on a separate thread for each connection.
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
    // The path is the text between the first two spaces: "GET /update.json HTTP/1.1" gives
    // "/update.json".
    const size_t pathStart = request.find(' ') + 1;
    const std::string path = request.substr(pathStart, request.find(' ', pathStart) - pathStart);

    // An unrouted path answers 404 with a short body.
    Route route{404, "not found", Route::Mode::whole, {}};
    {
        const std::lock_guard lock(m_mutex);
        ++m_requests[path];
        m_userAgents[path] = headerValue(request, "user-agent");
        // The route is copied under the lock, so a route() call during an answer cannot change it.
        if (const auto found = m_routes.find(path); found != m_routes.end())
            route = found->second;
    }

    if (route.mode == Route::Mode::endlessChunked || route.mode == Route::Mode::endlessEmptyGzip) {
        serveEndless(connection, route);
        return;
    }

    // Content-Length always gives the full body size, so the halfway modes leave the client
    // expecting bytes that never come.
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
    case Route::Mode::endlessEmptyGzip:
        break;
    }
    if (route.mode == Route::Mode::stopHalfway || route.mode == Route::Mode::neverAnswer) {
        // Silence until the client gives up and hangs up, or the server stops.
        waitForPeerToLeave(connection);
    } else {
        // Closing only the write side signals the end of the answer, and waiting for the peer lets
        // it read everything before the socket is closed.
        shutdown(connection, SHUT_WR);
        waitForPeerToLeave(connection);
    }
}

void UpdateServer::serveEndless(int connection, const Route& route) {
    // Cap of 512 MiB per answer, so a client that never stops reading still lets the test end.
    constexpr long long limit = 512LL << 20;
    // HTTP chunk framing: the size in hex, then the data. A 65536-byte piece is framed as
    // "10000\r\n" … "\r\n".
    const auto chunk = [](const std::string& data) {
        char size[32];
        std::snprintf(size, sizeof size, "%zx\r\n", data.size());
        return size + data + "\r\n";
    };
    const bool gzip = route.mode == Route::Mode::endlessEmptyGzip;
    if (!sendAll(connection, "HTTP/1.1 " + std::to_string(route.status) + " " + reason(route.status) +
                                 "\r\nTransfer-Encoding: chunked\r\nConnection: close\r\n" +
                                 (gzip ? "Content-Encoding: gzip\r\n" : "") + "\r\n"))
        return;
    long long sent = 0;
    // In gzip mode the body starts with a fixed 10-byte gzip header instead of the route's body.
    const std::string body = gzip ? std::string("\x1f\x8b\x08\x00\x00\x00\x00\x00\x00\x03", 10) : route.body;
    if (!body.empty() && sendAll(connection, chunk(body)))
        sent += static_cast<long long>(body.size());
    std::string piece;
    while (piece.size() < 64 * 1024)
        piece += gzip ? std::string("\x00\x00\x00\xff\xff", 5) : std::string(1024, 'x');
    // Trimmed to a whole number of 5-byte units: 65536 % 5 = 1, so a gzip piece is 65535 bytes
    // (13107 units), while a plain piece stays 65536 'x' bytes.
    piece.resize(64 * 1024 - (gzip ? 64 * 1024 % 5 : 0));
    const std::string filler = chunk(piece);
    // Stops at the cap or at the first failed send, which means the client has gone; only bytes
    // that were sent are counted.
    while (sent < limit && sendAll(connection, filler))
        sent += static_cast<long long>(piece.size());
    {
        const std::lock_guard lock(m_mutex);
        m_endlessBytes += sent;
    }
    shutdown(connection, SHUT_RDWR);
}
