// SPDX-License-Identifier: GPL-3.0-or-later
#include "ChildProcess.h"

#include <chrono>
#include <csignal>
#include <cstdio>
#include <memory>
#include <thread>

#include <QCoreApplication>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/prctl.h>
#include <sys/wait.h>

// The watchdog is a real bash process guarding a real parent (this test
// executable in its sacrificial mode), so these run in real time. Each wait is
// bounded.

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

class HelperProtocolTest : public ::testing::Test {
public:
    using Environment = std::vector<std::pair<std::string, std::optional<std::string>>>;

    bool startParent(const std::vector<std::string>& mode, const Environment& environment = {}) {
        std::vector<std::string> arguments{"--sacrificial-parent"};
        arguments.insert(arguments.end(), mode.begin(), mode.end());
        tobrin::test::ChildProcess::Options options;
        options.environment = environment;
        options.input = tobrin::test::ChildProcess::Input::Null;
        options.captureError = false;
        // A fresh one each time, so a test can start several in turn.
        parent = std::make_unique<tobrin::test::ChildProcess>();
        if (!parent->start(QCoreApplication::applicationFilePath().toStdString(), arguments, options))
            return false;
        const auto line = parent->readLine(10s);
        if (!line || line->rfind("helper ", 0) != 0)
            return false;
        helperPid = std::stoi(line->substr(7));
        return helperPid > 0;
    }

    std::unique_ptr<tobrin::test::ChildProcess> parent;
    pid_t helperPid = 0;
};

// What our own environment could do to a shell helper that inherited it: run a file first and
// leave, switch off running commands, replace ps and kill, or hide ps.
HelperProtocolTest::Environment hostileEnvironment(const std::string& folder) {
    const std::string script = folder + "/bash-env";
    if (FILE* file = std::fopen(script.c_str(), "w")) {
        std::fputs("exit 0\n", file);
        std::fclose(file);
    }
    return {{"BASH_ENV", script},
            {"ENV", script},
            {"SHELLOPTS", "noexec"},
            {"BASH_FUNC_ps%%", "() { echo 1; }"},
            {"BASH_FUNC_kill%%", "() { :; }"},
            {"PATH", folder}};
}

TEST_F(HelperProtocolTest, SilenceGetsAFrozenParentKilledWhateverOurEnvironmentHolds) {
    // A shorter wait than the program's 5 s, still four heartbeats long so a
    // slow machine does not miss it.
    constexpr double silence = 2;
    QTemporaryDir folder;
    const struct {
        const char* name;
        Environment environment;
    } cases[] = {{"plain", {}}, {"hostile", hostileEnvironment(folder.path().toStdString())}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(startParent({"lock", "300", std::to_string(silence)}, c.environment));
        // Heartbeats keep it alive well past the helper's wait.
        EXPECT_FALSE(parent->waitForExit(3500ms)) << "killed while its heartbeats were flowing";

        parent->kill(SIGSTOP);
        const auto frozen = Clock::now();
        const std::optional<int> status = parent->waitForExit(8s);
        const double seconds = std::chrono::duration<double>(Clock::now() - frozen).count();
        ASSERT_TRUE(status) << "still alive 8 s after freezing";
        EXPECT_TRUE(WIFSIGNALED(*status) && WTERMSIG(*status) == SIGKILL);
        EXPECT_LE(seconds, silence + 1);
        std::printf("%s: frozen parent killed %.2f s after SIGSTOP\n", c.name, seconds);
    }
}

TEST_F(HelperProtocolTest, AHelperThatGoesAwayOrStopsEndsTheLock) {
    for (const int signal : {SIGKILL, SIGSTOP}) {
        SCOPED_TRACE(signal);
        ASSERT_TRUE(startParent({"lock", "300"}));
        ASSERT_EQ(::kill(helperPid, signal), 0);
        // Gone: at once; stopped: once four heartbeats go unanswered.
        EXPECT_EQ(parent->readLine(5s), "unlocked");
        ::kill(helperPid, SIGKILL);
        parent->stop();
    }
}

TEST_F(HelperProtocolTest, TheEndLineLetsTheHelperExitCleanly) {
    ASSERT_TRUE(startParent({"lock", "1"}));
    EXPECT_EQ(parent->readLine(5s), "unlocked");
    EXPECT_EQ(parent->readLine(5s), "helper-exit 0");
    const std::optional<int> status = parent->waitForExit(5s);
    ASSERT_TRUE(status);
    EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << "the parent was not killed";
}

TEST_F(HelperProtocolTest, AParentThatExitsFirstIsNeverKilled) {
    // Orphans come to us instead of init, so the helper's own exit status
    // shows whether it went for its old parent's process number: 1 means the
    // parent check failed and it killed nothing.
    ASSERT_EQ(prctl(PR_SET_CHILD_SUBREAPER, 1), 0);
    ASSERT_TRUE(startParent({"exit-early"}));

    // The parent is left unreaped (a zombie) until the helper is done, so its
    // process number stays taken and a wrong kill would succeed.
    int helperStatus = -1;
    const auto deadline = Clock::now() + 5s;
    while (Clock::now() < deadline) {
        if (waitpid(helperPid, &helperStatus, WNOHANG) == helperPid)
            break;
        std::this_thread::sleep_for(20ms);
    }
    prctl(PR_SET_CHILD_SUBREAPER, 0);
    ASSERT_TRUE(WIFEXITED(helperStatus)) << "the helper did not end within 5 s of its parent";
    EXPECT_EQ(WEXITSTATUS(helperStatus), 1);

    const std::optional<int> status = parent->waitForExit(1s);
    ASSERT_TRUE(status);
    EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0);
}

} // namespace
