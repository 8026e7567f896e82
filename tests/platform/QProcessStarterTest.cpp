// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/linux/QProcessStarter.h"

#include "ChildProcess.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <fstream>
#include <string>

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Signal 0 only checks whether the process exists and sends nothing. ESRCH means no such process.
// A zombie still counts as present here, unlike processEnded below.
bool processGone(qint64 pid) {
    return ::kill(static_cast<pid_t>(pid), 0) == -1 && errno == ESRCH;
}

// Gone, or dead and waiting for a reaper: an orphan's new parent need not reap it at once.
bool processEnded(qint64 pid) {
    // A missing stat file means the process is already fully reaped.
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    if (!stat)
        return true;
    std::string line;
    std::getline(stat, line);
    // The state letter sits two characters after the last ')'. rfind is used because the command
    // name in parentheses may itself hold a ')'. A line too short to hold the letter is taken as
    // ended. Z is zombie and X is dead.
    const auto close = line.rfind(')');
    return close == std::string::npos || close + 2 >= line.size() || line[close + 2] == 'Z' ||
           line[close + 2] == 'X';
}

// A reading child of /bin/sh running `script`, with what it reports collected.
struct ReadingChild {
    QProcessStarter starter;
    QByteArray output;
    std::vector<ChildEnd> ends;
    qint64 pid = 0;
    std::unique_ptr<PipedProcess> process;

    explicit ReadingChild(const QString& script, const QString& program = QStringLiteral("/bin/sh")) {
        // The hook is set before the start, so the pid is captured however soon the child starts.
        starter.onStarted = [this](qint64 started) { pid = started; };
        ChildOutput events;
        events.onOutput = [this](const QByteArray& bytes) { output += bytes; };
        events.onEnded = [this](ChildEnd end) { ends.push_back(end); };
        // The script runs as `program -c script`. For the missing program in the failure test, the
        // script is empty.
        process = starter.startReading(program, {QStringLiteral("-c"), script}, std::move(events));
    }
    bool waitForPid() {
        // qWaitFor keeps the event loop running while it waits, up to 5000 ms, so the starter's
        // callbacks can fire.
        return QTest::qWaitFor([&] { return pid != 0; }, 5000);
    }
    bool waitForEnd() {
        return QTest::qWaitFor([&] { return !ends.empty(); }, 5000);
    }
};

TEST(QProcessStarterReading, OutputAndEndAreReportedAndInputReachesTheChild) {
    ReadingChild child(QStringLiteral("read line; echo \"got $line\"; printf tail"));
    child.process->write("hello\n");
    ASSERT_TRUE(child.waitForEnd());
    // The tail is printed with no newline right before exit, so it only shows up if output is
    // drained before the end is reported.
    EXPECT_EQ(child.output, "got hello\ntail") << "output written just before the end is not lost";
    EXPECT_EQ(child.ends, std::vector<ChildEnd>{ChildEnd::exited});
}

TEST(QProcessStarterReading, UnstartableProgramIsReportedLaterNotFromInsideStart) {
    ReadingChild child(QString(), QStringLiteral("/nonexistent/bridge"));
    // Checked right after the constructor: the failure must arrive through the event loop, not
    // synchronously from startReading.
    EXPECT_TRUE(child.ends.empty());
    ASSERT_TRUE(child.waitForEnd());
    EXPECT_EQ(child.ends, std::vector<ChildEnd>{ChildEnd::failedToStart});
}

TEST(QProcessStarterReading, StopEndsEvenAChildThatIgnoresTerminateWithoutWaiting) {
    QTemporaryDir dir;
    const QString trapped = dir.filePath("trapped");
    // The shell ignores TERM and then creates the file. Waiting for the file makes sure stop's
    // signal arrives only after the trap is in place.
    ReadingChild child(QStringLiteral("trap '' TERM; : > '%1'; while :; do sleep 0.1; done").arg(trapped));
    ASSERT_TRUE(child.waitForPid());
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFile::exists(trapped); }, 5000));
    child.process->stop();
    // The child ignores TERM, so it is still alive here. This shows stop did not block until the
    // process died.
    EXPECT_FALSE(processGone(child.pid)) << "stop returns before the grace period";
    ASSERT_TRUE(child.waitForEnd());
    EXPECT_TRUE(QTest::qWaitFor([&] { return processGone(child.pid); }, 5000));
}

TEST(QProcessStarterReading, DroppedHandleLeavesNoChildBehind) {
    ReadingChild child(QStringLiteral("exec sleep 60"));
    ASSERT_TRUE(child.waitForPid());
    // Resetting the handle destroys the PipedProcess. The child must then disappear, and no end
    // callback may follow.
    child.process.reset();
    EXPECT_TRUE(QTest::qWaitFor([&] { return processGone(child.pid); }, 5000));
    EXPECT_TRUE(child.ends.empty()) << "a dropped handle reports nothing";
}

TEST(QProcessStarterReading, StarterGoingLastKillsWhatIsLeft) {
    qint64 pid = 0;
    {
        ReadingChild child(QStringLiteral("trap '' TERM; while :; do sleep 0.1; done"));
        ASSERT_TRUE(child.waitForPid());
        pid = child.pid;
        child.process.reset(); // SIGTERM, ignored; the grace period has not run out
    }
    // Checked with no wait at all: the starter's destruction must have killed the leftover child
    // synchronously.
    EXPECT_TRUE(processGone(pid));
}

// A reading child must end with its parent however the parent ends, even when nothing tells
// it: these children neither read their input nor heed SIGTERM.
TEST(QProcessStarterReading, ChildEndsWhenItsParentIsKilled) {
    using namespace std::chrono_literals;
    struct Case {
        const char* name;
        std::vector<std::string> command;
    };
    const Case cases[] = {
        {"deaf to its input", {"/bin/sleep", "600"}},
        {"deaf to SIGTERM", {"/bin/sh", "-c", "trap '' TERM; while :; do sleep 1; done"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        tobrin::test::ChildProcess parent;
        tobrin::test::ChildProcess::Options options;
        // The parent gets no input stream, so the child cannot find out it is orphaned through
        // closed input.
        options.input = tobrin::test::ChildProcess::Input::Null;
        ASSERT_TRUE(parent.start(TOBRIN_READER_PARENT, c.command, options));
        // ReaderParent prints the child's pid as its first line once the child has started.
        const std::optional<std::string> line = parent.readLine(10s);
        ASSERT_TRUE(line);
        const qint64 child = std::stoll(*line);
        // This confirms the child is alive before the kill, so its ending afterwards is due to the
        // parent's death.
        ASSERT_FALSE(processEnded(child));

        // SIGKILL gives the parent no chance to run any cleanup of its own.
        parent.kill(SIGKILL);
        ASSERT_TRUE(parent.waitForExit(5s));
        EXPECT_TRUE(QTest::qWaitFor([&] { return processEnded(child); }, 1000));
        // If the check failed, the stray child is killed so it does not outlive the test run.
        if (!processEnded(child))
            ::kill(static_cast<pid_t>(child), SIGKILL);
    }
}

TEST(QProcessStarterReading, PausedOutputHoldsTheChildBackAndLosesNothing) {
    // 8 MiB is far more than a pipe buffer holds, so a paused reader forces the writer to block.
    constexpr int total = 8 * 1024 * 1024;
    ReadingChild child(QStringLiteral("head -c %1 /dev/zero").arg(total));
    // Output is paused before any output can be read.
    child.process->pauseOutput();
    ASSERT_TRUE(child.waitForPid());
    QTest::qWait(300);
    EXPECT_FALSE(processGone(child.pid)) << "the child should wait in its writes";
    // Less than 1 MiB may have arrived while paused: the child is held in its writes and has not
    // exited.
    EXPECT_LT(child.output.size(), 1024 * 1024);
    EXPECT_TRUE(child.ends.empty());

    child.process->resumeOutput();
    ASSERT_TRUE(child.waitForEnd());
    // After resuming, every one of the 8 MiB bytes arrives and the child exits normally.
    EXPECT_EQ(child.output.size(), total);
    EXPECT_EQ(child.ends, std::vector<ChildEnd>{ChildEnd::exited});
}

TEST(QProcessStarterHelper, StartsWithOnlyAFixedPathWhateverOurEnvironmentHolds) {
    // Shell-influencing variables are set in our own environment just for the start, then removed.
    // env prints its whole environment, which must come out as the fixed PATH alone.
    qputenv("BASH_ENV", "/tmp/anything");
    qputenv("SHELLOPTS", "noexec");
    QProcessStarter starter;
    QByteArray output;
    bool ended = false;
    ChildOutput events;
    events.onOutput = [&](const QByteArray& bytes) { output += bytes; };
    events.onEnded = [&](ChildEnd) { ended = true; };
    auto helper = starter.startHelper(QStringLiteral("/usr/bin/env"), {}, std::move(events));
    qunsetenv("BASH_ENV");
    qunsetenv("SHELLOPTS");
    ASSERT_TRUE(helper);
    ASSERT_TRUE(QTest::qWaitFor([&] { return ended; }, 5000));
    EXPECT_EQ(output, "PATH=/usr/bin:/bin\n");

    // startHelper returns a null handle for a path that does not exist and for a bare name that is
    // not absolute.
    EXPECT_FALSE(starter.startHelper(QStringLiteral("/nonexistent/bash"), {}, {}));
    EXPECT_FALSE(starter.startHelper(QStringLiteral("bash"), {}, {})) << "only by absolute path";
}

} // namespace
