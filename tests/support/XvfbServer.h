// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>
#include <vector>

#include <sys/types.h>

namespace tobrin::test {

// A private X server for tests that need a real one: Xvfb on the first free
// display number, listening on its local socket only. It ends with the object,
// and with the test process if that dies first.
class XvfbServer final {
public:
    struct Options {
        int width = 1512;
        int height = 982;
        int depth = 24;
        // Further Xvfb arguments, such as "-wr" for a white root window.
        std::vector<std::string> arguments;
    };

    XvfbServer() = default;
    ~XvfbServer();
    XvfbServer(const XvfbServer&) = delete;
    XvfbServer& operator=(const XvfbServer&) = delete;

    // False when Xvfb is not installed or no server came up.
    bool start(const Options& options);
    bool start() { return start(Options{}); }
    void stop();

    bool isRunning() const { return m_pid > 0; }
    // For a test that kills the server outright; stop() still reaps it.
    pid_t pid() const { return m_pid; }
    // ":N", for DISPLAY.
    std::string display() const { return ":" + std::to_string(m_number); }
    int number() const { return m_number; }

private:
    pid_t m_pid = -1;
    int m_number = -1;
};

} // namespace tobrin::test
