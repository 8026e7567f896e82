#include "Helpers.h"
#include "core/nowplaying/NowPlaying.h"
#include "platform/fake/ManualScheduler.h"

#include <cerrno>
#include <csignal>

#include <QFile>
#include <QLocale>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// A stand-in bridge: /bin/sh running `script` with the given file as $0.
BridgeCommandLine shell(const QString& script, const QString& file) {
    return {QStringLiteral("/bin/sh"), {QStringLiteral("-c"), script, file}};
}

QByteArray contents(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool processGone(qint64 pid) {
    return ::kill(static_cast<pid_t>(pid), 0) == -1 && errno == ESRCH;
}

bool waitUntilEnded(NowPlaying& model) {
    return QTest::qWaitFor(
        [&] { return model.process() && model.process()->state() == QProcess::NotRunning; }, 5000);
}

TEST(NowPlayingBridge, CommandsReachTheBridgeAsLines) {
    QTemporaryDir dir;
    const QString received = dir.filePath("received");
    ManualScheduler time;
    NowPlaying model(time, time, shell(R"(exec cat > "$0")", received));
    model.startBridge();
    ASSERT_TRUE(model.process());

    // The text for the bridge never follows the user's number format.
    const QLocale previous;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    model.toggle();
    model.seek(61.236);
    model.next();
    model.previous();
    model.send(QStringLiteral("refresh"));
    QLocale::setDefault(previous);

    const QByteArray expected = "toggle\nseek 61.24\nnext\nprev\nrefresh\n";
    EXPECT_TRUE(QTest::qWaitFor([&] { return contents(received) == expected; }, 5000))
        << contents(received).constData();
}

TEST(NowPlayingBridge, SeekMovesThePositionAtOnce) {
    ManualScheduler time;
    NowPlaying model(time, time, BridgeCommandLine{});
    model.seek(42.5);
    time.advance(10);
    EXPECT_DOUBLE_EQ(model.elapsed(time.now()), 42.5) << "not playing, so the position stays";
}

TEST(NowPlayingBridge, KilledBridgeIsBackAfterTwoSecondsAndNeverAfterStopping) {
    QTemporaryDir dir;
    const QString starts = dir.filePath("starts");
    ManualScheduler time;
    NowPlaying model(time, time,
                     shell(R"(echo started >> "$0"; echo '{"title":"Song","artist":"Band","playing":1}'; )"
                           R"(exec cat > /dev/null)",
                           starts));
    model.startBridge();
    ASSERT_TRUE(model.process());
    const qint64 first = model.process()->processId();
    ASSERT_TRUE(QTest::qWaitFor([&] { return model.title() == "Song"; }, 5000));

    ::kill(static_cast<pid_t>(first), SIGKILL);
    ASSERT_TRUE(waitUntilEnded(model));
    time.advance(1.9);
    EXPECT_EQ(model.process()->state(), QProcess::NotRunning);
    EXPECT_EQ(model.title(), "Song") << "values outlive the bridge";

    time.advance(0.1);
    ASSERT_EQ(model.process()->state(), QProcess::Running);
    const qint64 second = model.process()->processId();
    EXPECT_NE(second, first);
    EXPECT_TRUE(QTest::qWaitFor([&] { return contents(starts) == "started\nstarted\n"; }, 5000));

    model.stopBridge();
    EXPECT_TRUE(model.stopped());
    EXPECT_TRUE(processGone(second));
    time.advance(60);
    QTest::qWait(50);
    EXPECT_EQ(model.process()->processId(), 0);
    EXPECT_EQ(contents(starts), "started\nstarted\n");
}

TEST(NowPlayingBridge, BridgeThatEndsByItselfIsRestartedEveryTwoSeconds) {
    QTemporaryDir dir;
    const QString starts = dir.filePath("starts");
    ManualScheduler time;
    NowPlaying model(time, time, shell(R"(echo started >> "$0"; exit 2)", starts));
    model.startBridge();
    for (int run = 1; run <= 3; ++run) {
        ASSERT_TRUE(waitUntilEnded(model)) << run;
        time.advance(2);
    }
    ASSERT_TRUE(waitUntilEnded(model));
    EXPECT_EQ(contents(starts), "started\nstarted\nstarted\nstarted\n");
}

TEST(NowPlayingBridge, StoppingEndsEvenABridgeThatIgnoresTerminate) {
    QTemporaryDir dir;
    const QString trapped = dir.filePath("trapped");
    ManualScheduler time;
    NowPlaying model(time, time, shell(R"(trap '' TERM; : > "$0"; while :; do sleep 1; done)", trapped));
    model.startBridge();
    ASSERT_TRUE(model.process());
    const qint64 pid = model.process()->processId();
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFile::exists(trapped); }, 5000));
    model.stopBridge();
    EXPECT_TRUE(processGone(pid));
}

TEST(NowPlayingBridge, ReleasedModelLeavesNoBridgeBehind) {
    ManualScheduler time;
    qint64 pid = 0;
    {
        NowPlaying model(time, time, shell(R"(exec sleep 60)", {}));
        model.startBridge();
        ASSERT_TRUE(model.process());
        pid = model.process()->processId();
    }
    EXPECT_TRUE(processGone(pid));
    time.advance(10);
    EXPECT_FALSE(time.hasPending());
}

TEST(NowPlayingBridge, UnstartableBridgeIsNotRetried) {
    ManualScheduler time;
    NowPlaying model(time, time, BridgeCommandLine{QStringLiteral("/nonexistent/bridge"), {}});
    model.startBridge();
    EXPECT_EQ(model.process(), nullptr);
    EXPECT_FALSE(time.hasPending());
    model.toggle(); // nothing to write to; must not fail
}

TEST(NowPlayingBridge, BridgeIsFoundOnlyWithBothResourceFiles) {
    QTemporaryDir dir;
    EXPECT_FALSE(NowPlaying::bridgeIn({}));
    EXPECT_FALSE(NowPlaying::bridgeIn(dir.path()));
    QFile(dir.filePath("nowplaying.pl")).open(QIODevice::WriteOnly);
    EXPECT_FALSE(NowPlaying::bridgeIn(dir.path()));
    QFile(dir.filePath("libtobrinnp.so")).open(QIODevice::WriteOnly);
    const auto bridge = NowPlaying::bridgeIn(dir.path());
    ASSERT_TRUE(bridge);
    EXPECT_EQ(bridge->program, "/usr/bin/perl");
    EXPECT_EQ(bridge->arguments,
              QStringList({dir.filePath("nowplaying.pl"), dir.filePath("libtobrinnp.so")}));

    ManualScheduler time;
    NowPlaying missing(time, time, dir.filePath("elsewhere"));
    missing.startBridge();
    EXPECT_EQ(missing.process(), nullptr);
    EXPECT_FALSE(time.hasPending());
}

TEST(NowPlayingBridge, OnlyMprisPlayerNamesAreRaised) {
    const std::pair<const char*, bool> names[] = {
        {"org.mpris.MediaPlayer2.vlc", true},
        {"org.mpris.MediaPlayer2.firefox.instance_1_84", true},
        {"org.mpris.MediaPlayer2.spotify-client", true},
        {"org.mpris.MediaPlayer2", false},
        {"org.mpris.MediaPlayer2.", false},
        {"org.mpris.MediaPlayer2..vlc", false},
        {"org.mpris.MediaPlayer2.1vlc", false},
        {"org.mpris.MediaPlayer2.vlc/../x", false},
        {"org.freedesktop.DBus", false},
        {"org.freedesktop.DBus.org.mpris.MediaPlayer2.vlc", false},
        {":1.42", false},
        {"", false},
    };
    for (const auto& [name, valid] : names)
        EXPECT_EQ(NowPlaying::isPlayerBusName(QString::fromLatin1(name)), valid) << name;
    EXPECT_FALSE(NowPlaying::isPlayerBusName("org.mpris.MediaPlayer2." + QString(240, 'a')));
}

} // namespace
