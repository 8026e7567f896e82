// SPDX-License-Identifier: GPL-3.0-or-later
#include "PulseServer.h"

#include <chrono>
#include <csignal>
#include <optional>
#include <thread>

#include <sys/wait.h>

using namespace std::chrono_literals;

// Destroying the object kills a running server, so no pulseaudio outlives its test; kill() does
// nothing when start() never ran or the process has already ended.
PulseServer::~PulseServer() {
    kill();
}

// Returns true only once `pactl info` succeeds against the new server; on false, error() holds the
// reason. Each call builds a new ChildProcess, so the server can be started again after kill().
bool PulseServer::start() {
    tobrin::test::ChildProcess::Options options;
    // Its own home and runtime folder, so it reads nothing of the machine's user and clashes with no one.
    for (const char* variable : {"HOME", "XDG_RUNTIME_DIR", "XDG_CONFIG_HOME", "XDG_STATE_HOME"})
        options.environment.emplace_back(variable, m_folder.path());
    // Given no value, so the server is not pointed at the session bus or display of whoever runs
    // the tests.
    options.environment.emplace_back("DBUS_SESSION_BUS_ADDRESS", std::nullopt);
    options.environment.emplace_back("DISPLAY", std::nullopt);
    options.input = tobrin::test::ChildProcess::Input::Null;
    options.captureError = true;
    // `--daemonize=no` keeps pulseaudio in the foreground so the ChildProcess is the server
    // itself. `-n` skips the default script, so only the two `-L` modules load.
    // `--exit-idle-time=-1` stops it quitting while a test sits idle.
    const std::vector<std::string> arguments{
        "--daemonize=no",
        "-n",
        "--use-pid-file=no",
        "--exit-idle-time=-1",
        "--log-target=stderr",
        "--log-level=error",
        "-L",
        "module-native-protocol-unix auth-anonymous=1 socket=" + m_folder.filePath("native"),
        "-L",
        "module-null-sink sink_name=speakers sink_properties=device.description=Speakers",
    };
    m_process = std::make_unique<tobrin::test::ChildProcess>();
    if (!m_process->start("/usr/bin/pulseaudio", arguments, options)) {
        m_error = "pulseaudio could not be started";
        return false;
    }
    // Up when pactl gets an answer; a loaded machine may need a while.
    const auto deadline = std::chrono::steady_clock::now() + 15s;
    while (std::chrono::steady_clock::now() < deadline) {
        // An ended server cannot answer, so its stderr (read for at most 1 s) becomes the error
        // instead of waiting out the 15 s.
        if (!m_process->isRunning() || m_process->waitForExit(0ms)) {
            m_error = "pulseaudio ended: " + m_process->readAllError(1000ms);
            return false;
        }
        // `pactl info` exits with status 0 only after reaching the server at address(); a socket
        // that is not yet listening fails and the loop tries again.
        if (pactl({"info"}))
            return true;
        // At 100 ms between tries this makes roughly 150 attempts before the deadline.
        std::this_thread::sleep_for(100ms);
    }
    m_error = "pulseaudio did not answer";
    return false;
}

// SIGKILL gives the server no chance to clean up, matching a crash; the wait of up to 5 s makes
// sure it has ended before the caller goes on.
void PulseServer::kill() {
    if (m_process && m_process->isRunning()) {
        m_process->kill(SIGKILL);
        m_process->waitForExit(5000ms);
    }
}

bool PulseServer::pactl(const std::vector<std::string>& arguments) {
    tobrin::test::ChildProcess pactl;
    tobrin::test::ChildProcess::Options options;
    // PULSE_SERVER makes pactl talk to this private socket rather than any default server, and
    // HOME keeps it out of the user's files.
    options.environment.emplace_back("PULSE_SERVER", address());
    options.environment.emplace_back("HOME", m_folder.path());
    options.input = tobrin::test::ChildProcess::Input::Null;
    if (!pactl.start("/usr/bin/pactl", arguments, options))
        return false;
    // Draining the output before waiting lets pactl finish even when it prints more than a pipe
    // holds.
    pactl.readAllOutput(10000ms);
    const std::optional<int> status = pactl.waitForExit(10000ms);
    // A timeout (no status), death by signal or any nonzero exit status all count as failure.
    return status && WIFEXITED(*status) && WEXITSTATUS(*status) == 0;
}
