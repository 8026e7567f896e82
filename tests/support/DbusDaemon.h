#pragma once

#include "ChildProcess.h"
#include "TemporaryFolder.h"

#include <string>

namespace tobrin::test {

// A private session bus for one test: its own dbus-daemon with a throw-away configuration that
// lets every local client own any name and talk to anyone. No systemd, no user session needed.
class DbusDaemon final {
public:
    DbusDaemon() = default;
    ~DbusDaemon();
    DbusDaemon(const DbusDaemon&) = delete;
    DbusDaemon& operator=(const DbusDaemon&) = delete;

    // Starts the daemon and waits (up to 5 seconds) for its address.
    bool start();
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
