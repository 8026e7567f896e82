// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/nowplaying/NowPlaying.h"
#include "platform/fake/ManualScheduler.h"
#include "platform/linux/MprisPlayerWindows.h"
#include "platform/linux/QProcessStarter.h"
#include "platform/linux/SystemClock.h"

#include <cerrno>
#include <csignal>

#include <QFileInfo>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// A child process whose standard output is collected as it comes.
class Child {
public:
    // The output handler is connected before start so no early output is lost; each chunk is
    // appended, so m_output holds everything printed so far.
    Child(const QString& program, const QStringList& arguments) {
        QObject::connect(&m_process, &QProcess::readyReadStandardOutput,
                         [this] { m_output += m_process.readAllStandardOutput(); });
        m_process.start(program, arguments);
    }
    // Asks the process to end, waits up to 2 s, and kills it only if it is still running. The last
    // wait lets the process be reaped before QProcess is destroyed.
    ~Child() {
        m_process.terminate();
        if (!m_process.waitForFinished(2000))
            m_process.kill();
        m_process.waitForFinished(2000);
    }
    // Output arrives through a signal, so it is the event loop spun by qWaitFor that fills
    // m_output. A match anywhere in earlier output also counts, which is why callers wait for text
    // that is new at each step.
    bool waitFor(const QByteArray& text) {
        return QTest::qWaitFor([&] { return m_output.contains(text); }, 10000);
    }
    QByteArray output() const { return m_output; }
    QProcess& process() { return m_process; }

private:
    QProcess m_process;
    QByteArray m_output;
};

// The real bridge and the fake player, meeting on a bus of their own.
TEST(NowPlayingIntegration, FollowsTheFakePlayerThroughTheRealBridge) {
    const QString bridgeDir = QStringLiteral(TOBRIN_BRIDGE_DIR);
    ASSERT_TRUE(NowPlaying::bridgeIn(QStringLiteral("/usr/bin/perl"), bridgeDir))
        << "bridge not built in " << bridgeDir.toStdString();
    QTemporaryDir dir;
    // The bus socket sits in the temporary folder, so only this test's processes can reach it;
    // --print-address=1 writes the address to standard output.
    Child bus(QStringLiteral("dbus-daemon"),
              {"--session", "--nofork", "--print-address=1", "--address=unix:path=" + dir.filePath("bus")});
    // The first newline ends the printed address, so the trimmed output is the address alone.
    ASSERT_TRUE(bus.waitFor("\n")) << "no dbus-daemon";
    const QByteArray address = bus.output().trimmed();
    // Read by the bridge (it inherits our environment) and by openPlayer's bus connection.
    qputenv("DBUS_SESSION_BUS_ADDRESS", address);

    // The artist is given as "The;Testers" and the model is later expected to show it as "The,
    // Testers".
    Child player(QStringLiteral(TOBRIN_FAKE_PLAYER),
                 {"--name", "tobrintest", "--title", "Integration Song", "--artist", "The;Testers",
                  "--length", "200", "--position", "30", "--status", "Playing"});
    ASSERT_TRUE(player.waitFor("ready ")) << player.output().constData();

    SystemClock clock;
    ManualScheduler restarts;
    QProcessStarter processes;
    std::vector<qint64> bridges;
    // Each bridge start pushes its pid, so the vector's size counts starts: 1 after startBridge, 2
    // after a restart.
    processes.onStarted = [&](qint64 pid) { bridges.push_back(pid); };
    MprisPlayerWindows players;
    NowPlaying model(
        clock, restarts,
        BridgeServices{.processes = &processes,
                       .commandLine = NowPlaying::bridgeIn(QStringLiteral("/usr/bin/perl"), bridgeDir),
                       .players = &players});
    model.startBridge();
    ASSERT_TRUE(QTest::qWaitFor([&] { return bridges.size() == 1; }, 5000));

    // Title and artwork can arrive in separate records, so the wait covers both.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return model.title() == "Integration Song" && !model.artwork().isNull(); }, 10000));
    EXPECT_EQ(model.artist(), "The, Testers");
    EXPECT_EQ(model.duration(), 200);
    EXPECT_TRUE(model.isPlaying());
    EXPECT_EQ(model.playerBusName(), "org.mpris.MediaPlayer2.tobrintest");
    EXPECT_EQ(model.artwork().size(), QSize(17, 17));
    EXPECT_TRUE(model.artTint());
    // The player starts at 30 s and the model's elapsed time follows the system clock, so the
    // bounds allow up to 10 s of test run time.
    const double position = model.elapsed(clock.now());
    EXPECT_GE(position, 30);
    EXPECT_LT(position, 40);

    model.seek(100);
    // SetPosition takes microseconds, so 100 s reaches the player as 100 × 1,000,000 = 100000000.
    EXPECT_TRUE(player.waitFor("call SetPosition /org/mpris/MediaPlayer2/Track/1 100000000"));
    // The spy is created after the seek, so only records that arrive after it are counted.
    QSignalSpy records(&model, &NowPlaying::positionChanged);
    ASSERT_TRUE(QTest::qWaitFor([&] { return records.count() > 0; }, 10000));
    EXPECT_NEAR(model.elapsed(clock.now()), 100, 3);

    model.next();
    ASSERT_TRUE(QTest::qWaitFor([&] { return model.title() == "Fake Song 2"; }, 10000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return model.artwork().size() == QSize(18, 18); }, 10000));

    model.openPlayer();
    EXPECT_TRUE(player.waitFor("call Raise"));

    // A bridge killed outright comes back after the restart delay with the same song.
    const qint64 first = bridges.front();
    ::kill(static_cast<pid_t>(first), SIGKILL);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !model.bridgeRunning(); }, 5000));
    // Restarts go through the ManualScheduler, so no new bridge starts until the test advances it
    // by restartDelay.
    restarts.advance(NowPlaying::restartDelay);
    ASSERT_TRUE(QTest::qWaitFor([&] { return bridges.size() == 2; }, 5000));
    // Cleared so the wait below needs a record from the new bridge.
    records.clear();
    ASSERT_TRUE(QTest::qWaitFor([&] { return records.count() > 0; }, 10000));
    EXPECT_EQ(model.title(), "Fake Song 2");

    const qint64 second = bridges.back();
    EXPECT_NE(second, first);
    model.stopBridge();
    // The bridge ends on SIGTERM; nothing waits for it, so this polls until it is reaped.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !model.bridgeRunning(); }, 5000));
    // Signal 0 only checks that the pid exists; ESRCH means the process is gone and has been
    // reaped.
    EXPECT_TRUE(::kill(static_cast<pid_t>(second), 0) == -1 && errno == ESRCH);
}

} // namespace
