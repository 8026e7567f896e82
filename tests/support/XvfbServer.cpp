#include "XvfbServer.h"

#include <chrono>
#include <csignal>
#include <cstring>
#include <thread>

#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

namespace tobrin::test {

namespace {

constexpr int firstNumber = 90;
constexpr int lastNumber = 400;

bool exists(const std::string& path) {
    return access(path.c_str(), F_OK) == 0;
}

std::string socketPath(int number) {
    return "/tmp/.X11-unix/X" + std::to_string(number);
}

bool accepts(int number) {
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string path = socketPath(number);
    std::strncpy(address.sun_path, path.c_str(), sizeof(address.sun_path) - 1);
    const bool connected = connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0;
    close(fd);
    return connected;
}

} // namespace

XvfbServer::~XvfbServer() {
    stop();
}

bool XvfbServer::start(const Options& options) {
    stop();
    // Each number is only tried when nothing claims it; another test process may
    // still win the race for it, and then Xvfb exits at once and the next one is tried.
    for (int number = firstNumber; number <= lastNumber; ++number) {
        if (exists("/tmp/.X" + std::to_string(number) + "-lock") || exists(socketPath(number)))
            continue;
        if (startOn(number, options))
            return true;
    }
    return false;
}

bool XvfbServer::startOn(int number, const Options& options) {
    std::vector<std::string> arguments = {"Xvfb",
                                          ":" + std::to_string(number),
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
    if (pid < 0)
        return false;
    if (pid == 0) {
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        if (getppid() != parent)
            _exit(127);
        const int null = open("/dev/null", O_RDWR);
        dup2(null, STDIN_FILENO);
        dup2(null, STDOUT_FILENO);
        dup2(null, STDERR_FILENO);
        execvp("Xvfb", argv.data());
        _exit(127);
    }

    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < deadline) {
        int status = 0;
        if (waitpid(pid, &status, WNOHANG) == pid)
            return false;
        if (accepts(number)) {
            m_pid = pid;
            m_number = number;
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    return false;
}

void XvfbServer::stop() {
    if (m_pid <= 0)
        return;
    kill(m_pid, SIGTERM);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    int status = 0;
    while (waitpid(m_pid, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            kill(m_pid, SIGKILL);
            waitpid(m_pid, &status, 0);
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    m_pid = -1;
    m_number = -1;
}

} // namespace tobrin::test
