// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ChildProcess.h"
#include "TemporaryFolder.h"

#include <chrono>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace tobrin::test {

// A private session bus for one test: its own dbus-daemon with a throw-away configuration that
// lets every local client own any name and talk to anyone, with a session bus's message limits.
// No systemd, no user session needed.
class DbusDaemon final {
public:
    DbusDaemon() = default;
    ~DbusDaemon();
    DbusDaemon(const DbusDaemon&) = delete;
    DbusDaemon& operator=(const DbusDaemon&) = delete;

    struct Options {
        // Lets the bus start the services installed on the machine when asked for
        // their names (the calendar data server, for one).
        bool activateInstalledServices = false;
        // The daemon's environment, which the services it starts inherit.
        std::vector<std::pair<std::string, std::optional<std::string>>> environment;
        std::chrono::milliseconds addressWait{5000};
    };

    // Starts the daemon and waits for its address.
    bool start() { return start(Options{}); }
    bool start(const Options& options);
    void stop();

    // What to put in DBUS_SESSION_BUS_ADDRESS.
    const std::string& address() const { return m_address; }
    const std::string& error() const { return m_error; }

private:
    TemporaryFolder m_folder;
    ChildProcess m_process;
    std::string m_address;
    std::string m_error;
};

} // namespace tobrin::test
