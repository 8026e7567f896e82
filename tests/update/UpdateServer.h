// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "LoopbackListener.h"

#include <map>
#include <mutex>
#include <string>

// A loopback HTTP server for the update feed and archives: each path answers
// the way its route says, including the broken ways an attacker's or a
// failing server would. Every connection gets its own thread, so a held
// answer stalls nothing else.
class UpdateServer final {
public:
    struct Route {
        enum class Mode {
            whole,        // the full answer
            stopHalfway,  // headers and half the body, then silence on an open connection
            closeHalfway, // headers and half the body, then the connection closes
            neverAnswer,  // the request is read, nothing is ever sent
            // Chunked without a length: the body, then filler chunks for as
            // long as the client reads (a client that never stops is cut off
            // at 512 MB, so a failing test still ends).
            endlessChunked,
            // The same as gzip whose blocks hold nothing: bytes keep coming,
            // content never does.
            endlessEmptyGzip,
        };
        Route() = default;
        Route(int status, std::string body, Mode mode = Mode::whole, std::string location = {})
            : status(status), body(std::move(body)), mode(mode), location(std::move(location)) {}

        int status = 200;
        std::string body;
        Mode mode = Mode::whole;
        std::string location; // sent as Location, for redirects
    };

    UpdateServer();
    ~UpdateServer();
    UpdateServer(const UpdateServer&) = delete;
    UpdateServer& operator=(const UpdateServer&) = delete;

    bool isListening() const { return m_listener.isListening(); }
    std::string url(const std::string& path) const { return m_listener.url(path); }

    void route(const std::string& path, Route route);
    int requestCount(const std::string& path);
    std::string lastUserAgent(const std::string& path);
    // Body bytes of endless answers sent before their clients left.
    long long endlessBytesSent();

private:
    void serve(int connection);
    void serveEndless(int connection, const Route& route);

    std::mutex m_mutex;
    std::map<std::string, Route> m_routes;
    std::map<std::string, int> m_requests;
    std::map<std::string, std::string> m_userAgents;
    long long m_endlessBytes = 0;
    // Last, so it is made after the routes it serves from.
    tobrin::test::LoopbackListener m_listener{[this](int connection) { serve(connection); }};
};
