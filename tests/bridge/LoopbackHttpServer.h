// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "LoopbackListener.h"

#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <string>

namespace tobrin::bridge::test {

// Serves GET requests on 127.0.0.1, each connection on a thread of its own. By default every path
// gets one body, and the answers can be held back until released, to show that a slow server
// stalls nothing but the download. Routes give single paths answers of their own: a body, a body
// after a number of failures, or no answer at all.
class LoopbackHttpServer final {
public:
    struct Route {
        std::string body;
        int failuresFirst = 0; // answered with status 500 this many times, then with the body
        bool hang = false;     // never answered: the connection stays open until the client leaves
    };

    explicit LoopbackHttpServer(std::string body, bool holdAnswers = false);
    ~LoopbackHttpServer();
    LoopbackHttpServer(const LoopbackHttpServer&) = delete;
    LoopbackHttpServer& operator=(const LoopbackHttpServer&) = delete;

    bool isListening() const { return m_listener.isListening(); }
    std::string url(const std::string& path) const { return m_listener.url(path); }
    void route(const std::string& path, Route route);

    void release();
    // Waits until `count` requests have been answered (or the peer hung up during the answer).
    bool waitForAnswered(int count, std::chrono::milliseconds timeout);
    // Waits until `count` requests have arrived.
    bool waitForRequests(int count, std::chrono::milliseconds timeout);
    // Requests for one path so far, and how many of those the client gave up before an answer.
    int requestsFor(const std::string& path);
    int abandonedFor(const std::string& path);
    // Waits until every request for a hanging route has been given up by the client.
    bool waitForHangingAbandoned(std::chrono::milliseconds timeout);

private:
    void serve(int connection);

    std::string m_body;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_holding;
    bool m_stopping = false;
    int m_requests = 0;
    int m_answered = 0;
    std::map<std::string, Route> m_routes;
    std::map<std::string, int> m_requestsByPath;
    std::map<std::string, int> m_abandonedByPath;
    int m_hanging = 0;
    // Last, so it is made after everything its connections use.
    tobrin::test::LoopbackListener m_listener{[this](int connection) { serve(connection); }};
};

} // namespace tobrin::bridge::test
