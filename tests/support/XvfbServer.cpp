// SPDX-License-Identifier: GPL-3.0-or-later
#include "XvfbServer.h"

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace tobrin::test {

namespace {

// Reads what Xvfb writes to its display descriptor, up to the newline, until the deadline.
std::string readDisplayLine(int fd, std::chrono::steady_clock::time_point deadline) {
    std::string line;
    while (line.find('\n') == std::string::npos) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            return {};
        pollfd readable{fd, POLLIN, 0};
        if (poll(&readable, 1, int(left.count())) <= 0)
            return {};
        char buffer[32];
        const ssize_t got = read(fd, buffer, sizeof buffer);
        if (got <= 0)
            return {};
        line.append(buffer, std::size_t(got));
    }
    return line.substr(0, line.find('\n'));
}

} // namespace

XvfbServer::~XvfbServer() {
    stop();
}

bool XvfbServer::start(const Options& options) {
    stop();
    // Xvfb picks a free display itself and writes its number to the descriptor
    // once it accepts clients. Choosing a number here and then starting the
    // server races with other test processes: the loser's server exits, but the
    // winner's socket answers in the meantime, and two tests end up sharing one
    // display (and each other's clicks).
    int pipeFds[2];
    if (pipe2(pipeFds, O_CLOEXEC) != 0)
        return false;
    const int readEnd = pipeFds[0];
    const int writeEnd = pipeFds[1];
    std::vector<std::string> arguments = {"Xvfb",
                                          "-displayfd",
                                          std::to_string(writeEnd),
                                          "-nolisten",
                                          "tcp",
                                          "-screen",
                                          "0",
                                          std::to_string(options.width) + "x" +
                                              std::to_string(options.height) + "x" +
                                              std::to_string(options.depth)};
    arguments.insert(arguments.end(), options.arguments.begin(), options.arguments.end());
    std::vector<char*> argv;
    for (std::string& argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);

    const pid_t parent = getpid();
    const pid_t pid = fork();
    if (pid < 0) {
        close(readEnd);
        close(writeEnd);
        return false;
    }
    if (pid == 0) {
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        if (getppid() != parent)
            _exit(127);
        const int null = open("/dev/null", O_RDWR);
        dup2(null, STDIN_FILENO);
        dup2(null, STDOUT_FILENO);
        dup2(null, STDERR_FILENO);
        // The one descriptor Xvfb is meant to keep.
        fcntl(writeEnd, F_SETFD, 0);
        execvp("Xvfb", argv.data());
        _exit(127);
    }
    close(writeEnd);

    const std::string line =
        readDisplayLine(readEnd, std::chrono::steady_clock::now() + std::chrono::seconds(10));
    close(readEnd);
    char* end = nullptr;
    const long number = line.empty() ? -1 : std::strtol(line.c_str(), &end, 10);
    if (number < 0 || end == line.c_str()) {
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
        return false;
    }
    m_pid = pid;
    m_number = int(number);
    return true;
}

void XvfbServer::stop() {
    if (m_pid <= 0)
        return;
    // SIGKILL, not SIGTERM: a server that shuts down in order gives up its lock file first and
    // unlinks its socket last. In between, another test's new server can take the same number,
    // and then loses its socket to the old one's exit: its clients "could not connect". A killed
    // server unlinks nothing; the next one treats its lock as stale and makes its own socket.
    kill(m_pid, SIGKILL);
    waitpid(m_pid, nullptr, 0);
    m_pid = -1;
    m_number = -1;
}

} // namespace tobrin::test
