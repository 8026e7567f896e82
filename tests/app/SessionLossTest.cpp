// SPDX-License-Identifier: GPL-3.0-or-later
#include "ChildProcess.h"
#include "DbusDaemon.h"
#include "DesktopSession.h"
#include "Eventually.h"
#include "ProgramPath.h"
#include "TemporaryFolder.h"
#include "XvfbServer.h"

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <sys/types.h>

// The real program losing its session under it: the session bus closing at a logout, the X
// server dying, or the program itself killed outright. Each time it must leave nothing running,
// and where it is still alive to notice, end at once with one line saying why.

namespace {

using namespace std::chrono_literals;
using tobrin::test::ChildProcess;
using tobrin::test::DbusDaemon;
using tobrin::test::desktopOptions;
using tobrin::test::eventually;
using tobrin::test::onPath;
using tobrin::test::TemporaryFolder;
using tobrin::test::XvfbServer;

// The process's state letter from /proc, or nothing once it is gone.
std::optional<char> stateOf(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!stat || !std::getline(stat, line))
        return std::nullopt;
    const auto close = line.rfind(')');
    if (close == std::string::npos || close + 2 >= line.size())
        return std::nullopt;
    return line[close + 2];
}

// An orphan's new parent need not reap it at once: dead and unreaped counts as ended.
bool hasEnded(pid_t pid) {
    const std::optional<char> state = stateOf(pid);
    return !state || *state == 'Z' || *state == 'X';
}

std::optional<pid_t> parentOf(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!stat || !std::getline(stat, line))
        return std::nullopt;
    std::istringstream rest(line.substr(line.rfind(')') + 2));
    char state = 0;
    pid_t parent = 0;
    rest >> state >> parent;
    return parent;
}

std::string commandLineOf(pid_t pid) {
    std::ifstream file("/proc/" + std::to_string(pid) + "/cmdline");
    return {std::istreambuf_iterator<char>(file), {}};
}

// The now-playing bridge the program started, once it runs.
std::optional<pid_t> bridgeOf(pid_t program) {
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
        const std::string name = entry.path().filename();
        if (name.find_first_not_of("0123456789") != std::string::npos)
            continue;
        const pid_t pid = std::stoi(name);
        if (parentOf(pid) == program && commandLineOf(pid).find("nowplaying") != std::string::npos &&
            !hasEnded(pid))
            return pid;
    }
    return std::nullopt;
}

std::vector<std::string> logLines(const std::string& error) {
    std::vector<std::string> lines;
    std::istringstream stream(error);
    for (std::string line; std::getline(stream, line);) {
        if (line.rfind("Tobrin: ", 0) == 0)
            lines.push_back(line);
    }
    return lines;
}

enum class Loss { sessionBusCloses, displayDies, programKilled };

struct LossCase {
    const char* name;
    Loss loss;
    // The program's one log line; empty where it is given no chance to write one.
    std::string line;
};

void PrintTo(const LossCase& c, std::ostream* out) {
    *out << c.name;
}

struct SessionLossTest : ::testing::TestWithParam<LossCase> {
    XvfbServer xvfb;
    DbusDaemon bus;
    TemporaryFolder home;
    ChildProcess tobrin;
    pid_t bridge = -1;

    void SetUp() override {
        if (onPath("Xvfb").empty() || onPath("dbus-daemon").empty())
            GTEST_SKIP() << "needs Xvfb and dbus-daemon";
        ASSERT_TRUE(xvfb.start());
        ASSERT_TRUE(bus.start()) << bus.error();
        ChildProcess::Options options = desktopOptions(xvfb.display(), home, bus.address());
        options.captureError = true;
        ASSERT_TRUE(tobrin.start(TOBRIN_EXECUTABLE, {}, options));
        std::optional<pid_t> found;
        // Generous: the program starts beside a whole parallel test run on two cores.
        ASSERT_TRUE(eventually([&] { return (found = bridgeOf(tobrin.pid())).has_value(); }, 30s))
            << "the program never started its bridge; it said: "
            << (hasEnded(tobrin.pid()) ? tobrin.readAllError(2s) : std::string("(still running)"));
        bridge = *found;
    }

    void TearDown() override {
        if (bridge > 0 && !hasEnded(bridge))
            ::kill(bridge, SIGKILL);
        tobrin.stop();
    }
};

TEST_P(SessionLossTest, ProgramEndsAtOnceAndLeavesNoBridge) {
    const LossCase& c = GetParam();
    switch (c.loss) {
    case Loss::sessionBusCloses:
        bus.stop();
        break;
    case Loss::displayDies:
        ::kill(xvfb.pid(), SIGKILL);
        break;
    case Loss::programKilled:
        tobrin.kill(SIGKILL);
        break;
    }
    // Still running a second later would mean it lives on without its session, where
    // panels like it have been seen to spin at full CPU.
    EXPECT_TRUE(tobrin.waitForExit(1s)) << "still running a second after the loss";
    EXPECT_TRUE(eventually([&] { return hasEnded(bridge); }, 1s)) << "the bridge outlived the program";

    const std::vector<std::string> lines = logLines(tobrin.readAllError(2s));
    if (c.line.empty())
        EXPECT_TRUE(lines.empty());
    else
        EXPECT_EQ(lines, std::vector<std::string>{c.line});
}

INSTANTIATE_TEST_SUITE_P(
    Losses, SessionLossTest,
    ::testing::Values(LossCase{"sessionBusCloses", Loss::sessionBusCloses,
                               "Tobrin: the session bus went away; quitting."},
                      LossCase{"displayDies", Loss::displayDies, "Tobrin: the X server went away; quitting."},
                      LossCase{"programKilled", Loss::programKilled, ""}),
    [](const ::testing::TestParamInfo<LossCase>& info) { return std::string(info.param.name); });

} // namespace
