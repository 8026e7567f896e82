#pragma once

#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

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

    bool isListening() const { return m_port != 0; }
    std::string url(const std::string& path) const;

    void route(const std::string& path, Route route);
    int requestCount(const std::string& path);
    std::string lastUserAgent(const std::string& path);

private:
    void accept();
    void serve(int connection);

    int m_listener = -1;
    int m_port = 0;
    std::mutex m_mutex;
    bool m_stopping = false;
    std::map<std::string, Route> m_routes;
    std::map<std::string, int> m_requests;
    std::map<std::string, std::string> m_userAgents;
    std::vector<int> m_connections;
    std::vector<std::thread> m_threads;
    std::thread m_acceptor;
};
