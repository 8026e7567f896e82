// SPDX-License-Identifier: GPL-3.0-or-later
#include "ChildProcess.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <utility>

#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

// The process's own environment, which the child's environment starts from.
extern char** environ;

namespace tobrin::test {

namespace {

using Clock = std::chrono::steady_clock;

// Milliseconds left for poll, floored at zero, so a passed deadline makes poll return at once.
int remainingMilliseconds(Clock::time_point deadline) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return left > 0 ? static_cast<int>(left) : 0;
}

// Setting -1 after closing makes a second call, such as from the destructor, do nothing.
void closeFd(int& fd) {
    if (fd >= 0)
        close(fd);
    fd = -1;
}

// Each inherited entry is kept unless its name appears in options.environment, and then key=value
// is appended for each option that has a value. An option without a value therefore removes that
// variable. An inherited entry with no '=' uses its whole text as the name.
std::vector<std::string> buildEnvironment(const ChildProcess::Options& options) {
    std::vector<std::string> entries;
    for (char** entry = environ; *entry; ++entry) {
        const std::string_view text = *entry;
        const std::string_view name = text.substr(0, text.find('='));
        bool replaced = false;
        for (const auto& [key, value] : options.environment)
            replaced = replaced || key == name;
        if (!replaced)
            entries.emplace_back(text);
    }
    for (const auto& [key, value] : options.environment) {
        if (value)
            entries.push_back(key + "=" + *value);
    }
    return entries;
}

} // namespace

// The child is stopped and reaped before the descriptors close, including the pid descriptor that
// waitForExit polls.
ChildProcess::~ChildProcess() {
    stop();
    closeFd(m_input);
    closeFd(m_output);
    closeFd(m_error);
    closeFd(m_pidFd);
}

bool ChildProcess::start(const std::string& program, const std::vector<std::string>& arguments,
                         const Options& options) {
    // A test writing to a child that has died must see EPIPE, not die itself.
    std::signal(SIGPIPE, SIG_IGN);

    int inputPipe[2] = {-1, -1};
    int outputPipe[2] = {-1, -1};
    int errorPipe[2] = {-1, -1};
    // Every descriptor is opened close-on-exec, so only the copies that dup2 places on 0, 1 and 2
    // reach the executed program, because dup2 clears the flag on the copy.
    if (options.input == Input::Pipe && pipe2(inputPipe, O_CLOEXEC) != 0)
        return false;
    if (pipe2(outputPipe, O_CLOEXEC) != 0 || (options.captureError && pipe2(errorPipe, O_CLOEXEC) != 0))
        return false;
    int inputFd = inputPipe[0];
    if (options.input != Input::Pipe) {
        // Input comes from the pipe, from /dev/null, or from options.inputFile.
        const std::string path = options.input == Input::Null ? "/dev/null" : options.inputFile;
        inputFd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (inputFd < 0)
            return false;
    }
    // Standard error goes here when it is not captured.
    const int nullFd = open("/dev/null", O_WRONLY | O_CLOEXEC);

    // Argument and environment strings are built before fork, so the child does not allocate
    // between fork and execve. The pointer arrays point into these vectors, which must stay
    // unchanged until execve.
    std::vector<std::string> environment = buildEnvironment(options);
    std::vector<char*> environmentPointers;
    for (std::string& entry : environment)
        environmentPointers.push_back(entry.data());
    environmentPointers.push_back(nullptr);
    // argv[0] is the program path, followed by the arguments and a closing null.
    std::vector<std::string> argumentCopies{program};
    argumentCopies.insert(argumentCopies.end(), arguments.begin(), arguments.end());
    std::vector<char*> argumentPointers;
    for (std::string& argument : argumentCopies)
        argumentPointers.push_back(argument.data());
    argumentPointers.push_back(nullptr);

    // The parent's pid is read before fork so the child can tell whether the parent has already
    // gone.
    const pid_t parent = getpid();
    const pid_t pid = fork();
    if (pid < 0)
        return false;
    if (pid == 0) {
        // The kernel kills the child if the parent dies. If the parent died before prctl took
        // effect, getppid differs and the child exits with 127 itself.
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (getppid() != parent)
            _exit(127);
        dup2(inputFd, STDIN_FILENO);
        dup2(outputPipe[1], STDOUT_FILENO);
        dup2(options.captureError ? errorPipe[1] : nullFd, STDERR_FILENO);
        // The test process may have SIGPIPE ignored; the child starts with the default.
        std::signal(SIGPIPE, SIG_DFL);
        // execve does not search PATH, so program must be a path. On failure, _exit skips the exit
        // handlers and stdio buffers copied from the parent.
        execve(program.c_str(), argumentPointers.data(), environmentPointers.data());
        _exit(127);
    }
    m_pid = pid;
    // If this fails, -1 is stored and waitForExit falls back to polling every 10 ms.
    m_pidFd = static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
    // The parent closes the child's ends of the pipes. While the output write end stays open here,
    // reads never see end of file. nullFd is const, so it is copied first because closeFd takes a
    // reference.
    closeFd(inputFd);
    int nullCopy = nullFd;
    closeFd(nullCopy);
    closeFd(outputPipe[1]);
    closeFd(errorPipe[1]);
    // Without an input pipe, this is -1 and write returns false at once. Likewise m_error is -1
    // when errors are not captured.
    m_input = inputPipe[1];
    m_output = outputPipe[0];
    m_error = errorPipe[0];
    return true;
}

// The loop retries on EINTR and continues after partial writes. A zero or failed count returns
// false; with SIGPIPE ignored, writing to a child that closed its input gives EPIPE here.
bool ChildProcess::write(std::string_view bytes) {
    while (!bytes.empty()) {
        if (m_input < 0)
            return false;
        const ssize_t count = ::write(m_input, bytes.data(), bytes.size());
        if (count < 0 && errno == EINTR)
            continue;
        if (count <= 0)
            return false;
        bytes.remove_prefix(static_cast<size_t>(count));
    }
    return true;
}

bool ChildProcess::writeLine(std::string_view line) {
    std::string text(line);
    text += '\n';
    return write(text);
}

void ChildProcess::closeInput() {
    closeFd(m_input);
}

void ChildProcess::closeOutput() {
    closeFd(m_output);
    m_outputBuffer.clear();
}

// Lines already buffered are returned before reading more, so several lines from one read come
// back one per call, without the newline. The timeout covers the whole call. At end of file,
// m_output is closed and the loop runs once more. After that, an unterminated tail is never
// returned here, but it stays buffered for readAllOutput.
std::optional<std::string> ChildProcess::readLine(std::chrono::milliseconds timeout) {
    const auto deadline = Clock::now() + timeout;
    for (;;) {
        const size_t newline = m_outputBuffer.find('\n');
        if (newline != std::string::npos) {
            std::string line = m_outputBuffer.substr(0, newline);
            m_outputBuffer.erase(0, newline + 1);
            return line;
        }
        if (m_output < 0)
            return std::nullopt;
        pollfd waiter{m_output, POLLIN, 0};
        const int ready = poll(&waiter, 1, remainingMilliseconds(deadline));
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0)
            return std::nullopt;
        char buffer[65536];
        const ssize_t count = read(m_output, buffer, sizeof buffer);
        if (count < 0 && errno == EINTR)
            continue;
        if (count <= 0) {
            closeFd(m_output);
            continue;
        }
        m_outputBuffer.append(buffer, static_cast<size_t>(count));
    }
}

// The function reads until end of file, which closes fd, or until the deadline, which leaves fd
// open for a later call. It returns everything buffered, including bytes left earlier by readLine,
// and leaves the buffer empty.
std::string ChildProcess::readAll(int& fd, std::string& buffer, std::chrono::milliseconds timeout) {
    const auto deadline = Clock::now() + timeout;
    while (fd >= 0) {
        pollfd waiter{fd, POLLIN, 0};
        const int ready = poll(&waiter, 1, remainingMilliseconds(deadline));
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0)
            break;
        char chunk[65536];
        const ssize_t count = read(fd, chunk, sizeof chunk);
        if (count < 0 && errno == EINTR)
            continue;
        if (count <= 0) {
            closeFd(fd);
            break;
        }
        buffer.append(chunk, static_cast<size_t>(count));
    }
    return std::exchange(buffer, {});
}

std::string ChildProcess::readAllOutput(std::chrono::milliseconds timeout) {
    return readAll(m_output, m_outputBuffer, timeout);
}

std::string ChildProcess::readAllError(std::chrono::milliseconds timeout) {
    return readAll(m_error, m_errorBuffer, timeout);
}

// Once reaped, the raw waitpid status is cached, so later calls return it without waiting on a pid
// that no longer exists.
std::optional<int> ChildProcess::waitForExit(std::chrono::milliseconds timeout) {
    if (m_status || m_pid <= 0)
        return m_status;
    const auto deadline = Clock::now() + timeout;
    for (;;) {
        int status = 0;
        const pid_t done = waitpid(m_pid, &status, WNOHANG);
        if (done == m_pid) {
            m_status = status;
            return m_status;
        }
        if (done < 0 && errno != EINTR)
            return std::nullopt;
        // The deadline is checked after a non-blocking waitpid, so a child that has already ended
        // is reaped even with a zero timeout.
        const int left = remainingMilliseconds(deadline);
        if (left == 0)
            return std::nullopt;
        if (m_pidFd >= 0) {
            // The pid file descriptor turns readable when the child ends: no polling interval.
            pollfd waiter{m_pidFd, POLLIN, 0};
            poll(&waiter, 1, left);
        } else {
            // poll on a negative descriptor only sleeps, here for at most 10 ms between checks.
            pollfd none{-1, 0, 0};
            poll(&none, 1, std::min(left, 10));
        }
    }
}

void ChildProcess::kill(int signal) {
    if (isRunning())
        ::kill(m_pid, signal);
}

void ChildProcess::stop(std::chrono::milliseconds grace) {
    if (!isRunning())
        return;
    ::kill(m_pid, SIGTERM);
    // SIGKILL follows only when the child is still unreaped after the grace period.
    if (waitForExit(grace))
        return;
    ::kill(m_pid, SIGKILL);
    waitForExit(std::chrono::milliseconds(5000));
}

ChildProcess::Finished ChildProcess::run(const std::string& program,
                                         const std::vector<std::string>& arguments, const Options& options) {
    using namespace std::chrono_literals;
    ChildProcess child;
    Finished finished;
    if (!child.start(program, arguments, options))
        return finished;
    // Output is drained before waiting for exit, so a child writing a lot does not block on a full
    // pipe. Error output gets up to 5 s after that.
    finished.output = child.readAllOutput(20s);
    finished.error = child.readAllError(5s);
    const std::optional<int> status = child.waitForExit(20s);
    // The status is set only for a normal exit. A child ended by a signal, or one that never
    // started, leaves Finished with its default status.
    if (status && WIFEXITED(*status))
        finished.status = WEXITSTATUS(*status);
    return finished;
}

} // namespace tobrin::test
