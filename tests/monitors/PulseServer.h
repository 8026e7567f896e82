// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ChildProcess.h"
#include "TemporaryFolder.h"

#include <memory>
#include <string>
#include <vector>

// A private PulseAudio server for one test: no configuration of the machine,
// no session bus, one null sink called "speakers", and its native socket in a
// temporary folder.
class PulseServer final {
public:
    PulseServer() = default;
    ~PulseServer();
    PulseServer(const PulseServer&) = delete;
    PulseServer& operator=(const PulseServer&) = delete;

    // Starts the server and waits (up to 15 seconds) until it answers.
    bool start();
    // Ends it at once, as a crash would.
    void kill();

    // What libpulse takes as the server's address.
    std::string address() const { return "unix:" + m_folder.filePath("native"); }
    // Runs pactl against this server; true when it succeeds.
    bool pactl(const std::vector<std::string>& arguments);
    const std::string& error() const { return m_error; }

private:
    tobrin::test::TemporaryFolder m_folder;
    // A fresh process object for each start, so the server can be started again after kill().
    std::unique_ptr<tobrin::test::ChildProcess> m_process;
    std::string m_error;
};
