#pragma once

#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

namespace tobrin::bridge::test {

// Serves one body to every GET on 127.0.0.1, one connection at a time. It can hold its answers
// back until released, to show that a slow server stalls nothing but the download.
class LoopbackHttpServer final {
public:
    explicit LoopbackHttpServer(std::string body, bool holdAnswers = false);
    ~LoopbackHttpServer();
    LoopbackHttpServer(const LoopbackHttpServer&) = delete;
    LoopbackHttpServer& operator=(const LoopbackHttpServer&) = delete;

    bool isListening() const { return m_port != 0; }
    std::string url(const std::string& path) const;

    void release();
    // Waits until `count` requests have been answered (or the peer hung up during the answer).
    bool waitForAnswered(int count, std::chrono::milliseconds timeout);
    // Waits until `count` requests have arrived.
    bool waitForRequests(int count, std::chrono::milliseconds timeout);

private:
    void serve();

    std::string m_body;
    int m_listener = -1;
    int m_port = 0;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_holding;
    bool m_stopping = false;
    int m_requests = 0;
    int m_answered = 0;
    std::thread m_thread;
};

} // namespace tobrin::bridge::test
