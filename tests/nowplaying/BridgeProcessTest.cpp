// SPDX-License-Identifier: GPL-3.0-or-later
#include "Helpers.h"
#include "core/nowplaying/NowPlaying.h"
#include "platform/fake/FakeProcessStarter.h"
#include "platform/fake/ManualScheduler.h"
#include "platform/fake/RecordingPlayerWindows.h"

#include <QFile>
#include <QLocale>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// The model with a stand-in bridge whose part the test plays, on virtual time.
struct BridgeFixture {
    ManualScheduler time;
    FakeProcessStarter processes;
    RecordingPlayerWindows players;
    // The model runs its bridge through the fake starter, with perl and the script as command
    // line, and raises players through the recorder.
    NowPlaying model{time, time,
                     BridgeServices{.processes = &processes,
                                    .commandLine = BridgeCommandLine{QStringLiteral("/usr/bin/perl"),
                                                                     {QStringLiteral("nowplaying.pl")}},
                                    .players = &players}};

    // The most recently started child; the test plays the bridge by calling this child's output
    // callbacks.
    std::shared_ptr<FakeProcessStarter::Child> bridge() const { return processes.last(); }
    // Reports the latest child as ended, by default as a normal exit.
    void end(ChildEnd how = ChildEnd::exited) const { bridge()->output.onEnded(how); }
};

TEST(NowPlayingBridge, CommandsReachTheBridgeAsLines) {
    BridgeFixture f;
    f.model.startBridge();
    ASSERT_TRUE(f.bridge());
    EXPECT_EQ(f.bridge()->program, "/usr/bin/perl");

    // The text for the bridge never follows the user's number format.
    const QLocale previous;
    // Under German defaults a decimal comma would appear; the seek must still be written with a
    // point, rounded to two places, 61.236 giving 61.24. The default locale is restored before the
    // check.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    f.model.toggle();
    f.model.seek(61.236);
    f.model.next();
    f.model.previous();
    f.model.send(QStringLiteral("refresh"));
    QLocale::setDefault(previous);

    EXPECT_EQ(f.bridge()->writes.join(), "toggle\nseek 61.24\nnext\nprev\nrefresh\n");
}

TEST(NowPlayingBridge, SeekMovesThePositionAtOnce) {
    ManualScheduler time;
    NowPlaying model(time, time);
    model.seek(42.5);
    time.advance(10);
    EXPECT_DOUBLE_EQ(model.elapsed(time.now()), 42.5) << "not playing, so the position stays";
}

TEST(NowPlayingBridge, OutputBecomesRecordsAndOneBridgeRunsAtATime) {
    BridgeFixture f;
    f.model.startBridge();
    // A second start while one bridge runs starts no second child.
    f.model.startBridge();
    EXPECT_EQ(f.processes.children.size(), 1u);
    QSignalSpy applied(&f.model, &NowPlaying::positionChanged);
    f.bridge()->output.onOutput(R"({"title":"So)");
    f.bridge()->output.onOutput(R"(ng","artist":"Band","playing":1})"
                                "\n");
    // One record split over two output chunks is joined and applied once; the apply happens
    // through the main thread's queue, so the test waits for positionChanged.
    ASSERT_TRUE(QTest::qWaitFor([&] { return applied.count() == 1; }, 5000));
    EXPECT_EQ(f.model.title(), "Song");
}

// 300 records, each with a cover and 8 KiB of padding, arrive faster than they are applied. Output
// must be paused at least once, the model must end on Song 300 with its artwork, fewer than 150
// identity changes may fire, and reading must resume afterwards.
TEST(NowPlayingBridge, AFloodOfRecordsEndsOnTheLatestWithoutApplyingEachAndPausesTheBridgeWhileBehind) {
    BridgeFixture f;
    f.model.startBridge();
    QStringList titles;
    f.model.onIdentityChange = [&] { titles << f.model.title(); };
    // Records arrive faster than anything reaches the main thread's queue, each with a cover.
    const QByteArray cover = encodedPicture(Qt::red, {64, 64}).toBase64();
    bool pausedOnce = false;
    constexpr int count = 300;
    for (int i = 1; i <= count; ++i) {
        const QByteArray title = "Song " + QByteArray::number(i);
        f.bridge()->output.onOutput(R"({"title":")" + title + R"(","artist":"Band","playing":1,"artKey":")" +
                                    title + R"(","art":")" + cover + R"(","padding":")" +
                                    QByteArray(8 * 1024, 'x') + "\"}\n");
        pausedOnce = pausedOnce || f.bridge()->outputPaused;
    }
    EXPECT_TRUE(pausedOnce) << "more than the limit waited, and the bridge was read on";
    ASSERT_TRUE(QTest::qWaitFor([&] { return f.model.title() == "Song 300"; }, 10000));
    EXPECT_FALSE(f.model.artwork().isNull());
    EXPECT_LT(titles.size(), count / 2) << "superseded records were applied one by one";
    EXPECT_TRUE(QTest::qWaitFor([&] { return !f.bridge()->outputPaused; }, 5000))
        << "reading resumes once the reader has caught up";
}

TEST(NowPlayingBridge, EndedBridgeIsBackAfterTwoSecondsAndNeverAfterStopping) {
    BridgeFixture f;
    f.model.startBridge();
    // On each of three ends, no child starts 0.1 seconds before restartDelay and exactly one
    // starts at it, giving run + 1 children.
    for (std::size_t run = 1; run <= 3; ++run) {
        f.end();
        EXPECT_FALSE(f.model.bridgeRunning());
        f.time.advance(NowPlaying::restartDelay - 0.1);
        EXPECT_EQ(f.processes.children.size(), run) << "not before the delay";
        f.time.advance(0.1);
        ASSERT_EQ(f.processes.children.size(), run + 1);
        EXPECT_TRUE(f.model.bridgeRunning());
    }
    f.bridge()->writes.clear();
    f.model.next();
    EXPECT_EQ(f.bridge()->writes.join(), "next\n") << "commands go to the new bridge";

    // After stopping, ending the last child schedules nothing: 60 seconds later there are still 4
    // children and no pending timer.
    f.model.stopBridge();
    EXPECT_TRUE(f.model.stopped());
    EXPECT_TRUE(f.bridge()->stopped);
    f.end();
    f.time.advance(60);
    EXPECT_EQ(f.processes.children.size(), 4u);
    EXPECT_FALSE(f.time.hasPending());
}

// A stop one second into the restart delay cancels the pending restart, so 5 seconds later only
// the first child exists.
TEST(NowPlayingBridge, StoppingDuringTheRestartDelayCancelsTheRestart) {
    BridgeFixture f;
    f.model.startBridge();
    f.end();
    f.time.advance(1);
    f.model.stopBridge();
    f.time.advance(5);
    EXPECT_EQ(f.processes.children.size(), 1u);
}

// Destroying the model stops its child and leaves no timer pending.
TEST(NowPlayingBridge, ReleasedModelStopsItsBridge) {
    ManualScheduler time;
    FakeProcessStarter processes;
    {
        NowPlaying model(
            time, time,
            BridgeServices{.processes = &processes, .commandLine = BridgeCommandLine{"bridge", {}}});
        model.startBridge();
    }
    ASSERT_TRUE(processes.last());
    EXPECT_TRUE(processes.last()->stopped);
    EXPECT_FALSE(time.hasPending());
}

// A bridge that failed to start is not retried and nothing is scheduled; a later command finds
// nothing to write to and is dropped.
TEST(NowPlayingBridge, UnstartableBridgeIsNotRetried) {
    BridgeFixture f;
    f.model.startBridge();
    f.end(ChildEnd::failedToStart);
    EXPECT_FALSE(f.model.bridgeRunning());
    EXPECT_FALSE(f.time.hasPending());
    f.model.toggle(); // nothing to write to; must not fail
    EXPECT_TRUE(f.bridge()->writes.isEmpty());
}

// A bridge needs an interpreter and a directory holding both nowplaying.pl and libtobrinnp.so; the
// result runs the interpreter with the script first and the library second.
TEST(NowPlayingBridge, BridgeIsFoundOnlyWithAnInterpreterAndBothResourceFiles) {
    QTemporaryDir dir;
    const QString perl = QStringLiteral("/opt/perl/bin/perl");
    EXPECT_FALSE(NowPlaying::bridgeIn(perl, {}));
    EXPECT_FALSE(NowPlaying::bridgeIn(perl, dir.path()));
    QFile(dir.filePath("nowplaying.pl")).open(QIODevice::WriteOnly);
    EXPECT_FALSE(NowPlaying::bridgeIn(perl, dir.path()));
    QFile(dir.filePath("libtobrinnp.so")).open(QIODevice::WriteOnly);
    EXPECT_FALSE(NowPlaying::bridgeIn({}, dir.path())) << "no interpreter named";
    const auto bridge = NowPlaying::bridgeIn(perl, dir.path());
    ASSERT_TRUE(bridge);
    EXPECT_EQ(bridge->program, perl) << "the interpreter the loader named";
    EXPECT_EQ(bridge->arguments,
              QStringList({dir.filePath("nowplaying.pl"), dir.filePath("libtobrinnp.so")}));

    ManualScheduler time;
    FakeProcessStarter processes;
    // Without a command line, startBridge starts no child and schedules no restart.
    NowPlaying missing(time, time, BridgeServices{.processes = &processes, .commandLine = std::nullopt});
    missing.startBridge();
    EXPECT_TRUE(processes.children.empty());
    EXPECT_FALSE(time.hasPending());
}

// Accepted names carry a non-empty element after the org.mpris.MediaPlayer2 prefix that does not
// start with a digit; hyphens and underscores pass, while empty elements, slashes, unique names
// such as :1.42, the prefix anywhere but at the start, and a 263-character name are refused.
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

    BridgeFixture f;
    // Before any record, and with a bundle that is not a player name, nothing is raised; only the
    // valid vlc name is raised, once.
    f.model.openPlayer();
    ASSERT_TRUE(feed(f.model, R"({"title":"Song","bundle":"org.freedesktop.DBus"})"
                              "\n"));
    f.model.openPlayer();
    EXPECT_TRUE(f.players.raised.isEmpty());
    ASSERT_TRUE(feed(f.model, R"({"title":"Song","bundle":"org.mpris.MediaPlayer2.vlc"})"
                              "\n"));
    f.model.openPlayer();
    EXPECT_EQ(f.players.raised, QStringList{"org.mpris.MediaPlayer2.vlc"});
}

} // namespace
