// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <sys/types.h>

namespace tobrin::test {

// A child process with pipes on its standard streams, for tests that run real programs.
// Reads wait with a deadline instead of sleeping; the child dies with the test process
// (PR_SET_PDEATHSIG), so a crashed test leaves no daemons behind.
class ChildProcess final {
public:
    enum class Input { Pipe, Null, File };

    struct Options {
        // Variables to set; a value of std::nullopt removes the variable.
        std::vector<std::pair<std::string, std::optional<std::string>>> environment;
        Input input = Input::Pipe;
        std::string inputFile;    // for Input::File
        bool captureError = true; // otherwise standard error goes to /dev/null
    };

    // A program run to its end: its exit status (-1 when it did not exit normally) and output.
    struct Finished {
        int status = -1;
        std::string output;
        std::string error;
    };
    static Finished run(const std::string& program, const std::vector<std::string>& arguments,
                        const Options& options);

    ChildProcess() = default;
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    bool start(const std::string& program, const std::vector<std::string>& arguments, const Options& options);
    bool start(const std::string& program, const std::vector<std::string>& arguments) {
        return start(program, arguments, Options{});
    }

    pid_t pid() const { return m_pid; }
    // For callers that wait on several things at once; read through readLine() all the same.
    int outputFd() const { return m_output; }
    bool isRunning() const { return m_pid > 0 && !m_status; }

    bool write(std::string_view bytes);
    bool writeLine(std::string_view line);
    void closeInput();
    // Stops reading the child's standard output: its next write there fails with EPIPE.
    void closeOutput();

    // The next line of standard output without its line feed, or nothing when the deadline passes
    // or the output ends first.
    std::optional<std::string> readLine(std::chrono::milliseconds timeout);
    // Everything on standard output and error until both end or the deadline passes.
    std::string readAllOutput(std::chrono::milliseconds timeout);
    std::string readAllError(std::chrono::milliseconds timeout);

    // The wait status (as waitpid gives it) once the child has ended, or nothing at the deadline.
    std::optional<int> waitForExit(std::chrono::milliseconds timeout);
    // SIGTERM, then SIGKILL if the child is still there after `grace`.
    void stop(std::chrono::milliseconds grace = std::chrono::milliseconds(2000));
    void kill(int signal);

private:
    std::string readAll(int& fd, std::string& buffer, std::chrono::milliseconds timeout);

    pid_t m_pid = -1;
    int m_pidFd = -1;
    int m_input = -1;
    int m_output = -1;
    int m_error = -1;
    std::string m_outputBuffer;
    std::string m_errorBuffer;
    std::optional<int> m_status;
};

} // namespace tobrin::test
