#include "ChildProcess.h"

#include <chrono>
#include <csignal>
#include <thread>

#include <QCoreApplication>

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
    bool startParent(const std::vector<std::string>& mode) {
        std::vector<std::string> arguments{"--sacrificial-parent"};
        arguments.insert(arguments.end(), mode.begin(), mode.end());
        tobrin::test::ChildProcess::Options options;
        options.input = tobrin::test::ChildProcess::Input::Null;
        options.captureError = false;
        if (!parent.start(QCoreApplication::applicationFilePath().toStdString(), arguments, options))
            return false;
        const auto line = parent.readLine(10s);
        if (!line || line->rfind("helper ", 0) != 0)
            return false;
        helperPid = std::stoi(line->substr(7));
        return helperPid > 0;
    }

    tobrin::test::ChildProcess parent;
    pid_t helperPid = 0;
};

TEST_F(HelperProtocolTest, SilenceGetsAFrozenParentKilled) {
    // A shorter wait than the program's 5 s, still four heartbeats long so a
    // slow machine does not miss it.
    constexpr double silence = 2;
    ASSERT_TRUE(startParent({"lock", "300", std::to_string(silence)}));
    // Heartbeats keep it alive well past the helper's wait.
    EXPECT_FALSE(parent.waitForExit(3500ms)) << "killed while its heartbeats were flowing";

    parent.kill(SIGSTOP);
    const auto frozen = Clock::now();
    const std::optional<int> status = parent.waitForExit(8s);
    const double seconds = std::chrono::duration<double>(Clock::now() - frozen).count();
    ASSERT_TRUE(status) << "still alive 8 s after freezing";
    EXPECT_TRUE(WIFSIGNALED(*status) && WTERMSIG(*status) == SIGKILL);
    EXPECT_LE(seconds, silence + 1);
    RecordProperty("secondsFromFreezeToKill", std::to_string(seconds));
    std::printf("frozen parent killed %.2f s after SIGSTOP\n", seconds);
}

TEST_F(HelperProtocolTest, TheEndLineLetsTheHelperExitCleanly) {
    ASSERT_TRUE(startParent({"lock", "1"}));
    EXPECT_EQ(parent.readLine(5s), "unlocked");
    EXPECT_EQ(parent.readLine(5s), "helper-exit 0");
    const std::optional<int> status = parent.waitForExit(5s);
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

    const std::optional<int> status = parent.waitForExit(1s);
    ASSERT_TRUE(status);
    EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0);
}

} // namespace
