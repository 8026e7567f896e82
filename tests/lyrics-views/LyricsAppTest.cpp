// SPDX-License-Identifier: GPL-3.0-or-later
// Lyrics inside the application: the launch wiring, the live record and the
// current line that follows the song, against a loopback LRCLIB.
#include "FakeLrclib.h"
#include "NullServices.h"
#include "core/Models.h"
#include "core/launch/LaunchWiring.h"
#include "core/update/MakerSite.h"
#include "platform/fake/ManualScheduler.h"
#include "platform/fake/MemorySettingsStore.h"
#include "ui/lyrics/CurrentLyric.h"
#include "ui/lyrics/LyricRow.h"

#include <memory>

#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

using Status = Lyrics::Status;

// Three timed lines: "first" at 1 s, an empty line at 3 s and "third" at 5 s.
const QString timed = u"[00:01.00]first\n[00:03.00]\n[00:05.00]third"_s;

class LyricsInApp : public ::testing::Test {
protected:
    // Two songs on the loopback server. Models are built here, but the wiring is left to each
    // test.
    LyricsInApp() {
        server.tracks = {
            FakeLrclib::Track{1, u"Song"_s, u"Band"_s, u"LP"_s, 120, false, QJsonValue::Null, timed},
            FakeLrclib::Track{2, u"Other"_s, u"Band"_s, u"LP"_s, 120, false, QJsonValue::Null,
                              u"[00:00.50]other"_s},
        };
        makeModels();
    }

    // Rebuilds the models on the same settings, so a test can store values first and then launch
    // as if those values were found at startup.
    void makeModels() {
        models.reset();
        models = std::make_unique<Models>(nulls.with({.clock = scheduler,
                                                      .scheduler = scheduler,
                                                      .settings = settings,
                                                      .version = u"2.3"_s,
                                                      .lyricsAddress = server.address()}));
    }

    void wire() {
        // What the launch hands the now-playing model for song changes.
        const auto load = [this] { LaunchWiring::loadLyrics(models->state, models->music, models->lyrics); };
        models->music.onIdentityChange = load;
        LaunchWiring::subscribeLyrics(models->state, &context, load);
    }

    // One bridge record, applied on the main thread before this returns.
    void play(const QString& title, double elapsed, bool playing = true) {
        // The spy is made before the record is sent, so a change applied before wait() starts is
        // still counted.
        QSignalSpy applied(&models->music, &NowPlaying::positionChanged);
        const QJsonObject record{
            {u"title"_s, title},     {u"artist"_s, u"Band"_s},         {u"album"_s, u"LP"_s},
            {u"duration"_s, 120},    {u"elapsed"_s, elapsed},          {u"timestamp"_s, scheduler.now()},
            {u"playing"_s, playing}, {u"rate"_s, playing ? 1.0 : 0.0},
        };
        // A compact JSON record timestamped with the scheduler's now, so the elapsed time counts
        // from this moment.
        models->music.receive(QJsonDocument(record).toJson(QJsonDocument::Compact) + '\n');
        // A failed wait ends this helper but not the test; the test body continues.
        ASSERT_TRUE(applied.wait(5000));
    }

    // The song stays long enough to be looked up, and the answer comes.
    [[nodiscard]] bool settle() {
        // Manual time passes the settle delay, then real time waits up to 5 s for the loopback
        // answer.
        scheduler.advance(Lyrics::settleSeconds);
        return QTest::qWaitFor([this] { return models->lyrics.status() != Status::loading; }, 5000);
    }

    FakeLrclib server;
    ManualScheduler scheduler;
    MemorySettingsStore settings;
    NullServices nulls;
    std::unique_ptr<Models> models;
    QObject context;
};

TEST_F(LyricsInApp, NewSongsAndTheSettingLoadOrClear) {
    wire();
    play(u"Song"_s, 0);
    EXPECT_EQ(models->lyrics.status(), Status::idle); // lyrics are off
    EXPECT_TRUE(server.requests.isEmpty());

    models->state.setLyricsOn(true);
    EXPECT_EQ(models->lyrics.status(), Status::idle); // the subscription answers on a later turn
    ASSERT_TRUE(QTest::qWaitFor([this] { return models->lyrics.status() != Status::idle; }, 5000));
    ASSERT_TRUE(settle());
    EXPECT_EQ(models->lyrics.status(), Status::synced);
    ASSERT_EQ(server.requests.size(), 1);
    // The user agent carries the app version passed to the models and the maker site address.
    EXPECT_EQ(server.requests[0].userAgent, "Tobrin 2.3 (" + MakerSite::baseAddress().toUtf8() + ")");

    play(u"Other"_s, 0);
    ASSERT_TRUE(settle());
    EXPECT_EQ(models->lyrics.key(), u"Other|Band"_s);
    EXPECT_EQ(models->lyrics.lines().first().text, u"other"_s);

    models->state.setLyricsOn(false);
    ASSERT_TRUE(QTest::qWaitFor([this] { return models->lyrics.status() == Status::idle; }, 5000));
    EXPECT_TRUE(models->lyrics.lines().isEmpty());
}

TEST_F(LyricsInApp, StoredSettingAtLaunchLoadsNothing) {
    // Stored before the models are rebuilt, so the state starts with lyrics already on.
    settings.values().insert(u"lyricsOn"_s, true);
    server.requests.clear();
    makeModels();
    ASSERT_TRUE(models->state.lyricsOn());
    wire();
    // Lets any queued subscription run; with lyrics on from the start and no song, nothing is
    // loaded.
    QCoreApplication::processEvents();
    EXPECT_EQ(models->lyrics.status(), Status::idle);
    EXPECT_TRUE(server.requests.isEmpty());
}

TEST_F(LyricsInApp, LiveLyricNeedsMusicBothSettingsAndSyncedLines) {
    wire();
    models->state.setLyricsOn(true);
    models->state.setLyricsBelow(true);
    play(u"Song"_s, 0);
    scheduler.advance(Lyrics::settleSeconds);
    ASSERT_TRUE(QTest::qWaitFor([this] { return models->lyrics.hasSynced(); }, 5000));
    EXPECT_TRUE(models->live().lyric);

    // Turning off lyrics below the notch removes the live lyric at once, and a paused song removes
    // it as well.
    models->state.setLyricsBelow(false);
    EXPECT_FALSE(models->live().lyric);
    models->state.setLyricsBelow(true);
    play(u"Song"_s, 2, false); // paused: no music activity
    EXPECT_FALSE(models->live().lyric);
}

TEST_F(LyricsInApp, CurrentLineFollowsTheSong) {
    wire();
    models->state.setLyricsOn(true);
    play(u"Song"_s, 0);
    scheduler.advance(Lyrics::settleSeconds);
    ASSERT_TRUE(QTest::qWaitFor([this] { return models->lyrics.hasSynced(); }, 5000));
    // Restarting at 0 s with lines known lets the steps below count from a known start.
    play(u"Song"_s, 0); // the song starts over, now that its words are known

    LyricRow row(models->music, models->lyrics, scheduler);
    CurrentLyric& line = row.line();
    row.resize(380, 28);
    row.show();
    EXPECT_EQ(line.text(), u"♪"_s); // before the first line
    EXPECT_FALSE(line.index());

    // Cumulative song times are 0.84, 0.86, 2.86 and 4.86 s: still the note, then "first", then
    // the note for the empty line, then "third".
    const std::vector<std::pair<double, QString>> steps = {
        {0.84, u"♪"_s}, {0.02, u"first"_s}, {2, u"♪"_s}, /* the empty line at 3 s */ {2, u"third"_s}};
    for (const auto& [seconds, text] : steps) {
        scheduler.advance(seconds);
        line.tick();
        EXPECT_EQ(line.text(), text) << scheduler.now() - ManualScheduler::startTime;
    }

    // Seeking while paused moves the line at the next tick; otherwise it stays.
    play(u"Song"_s, 1.2, false);
    line.tick();
    EXPECT_EQ(line.text(), u"first"_s);
    scheduler.advance(30);
    line.tick();
    EXPECT_EQ(line.text(), u"first"_s);

    // Reappearing picks the line at once.
    row.hide();
    play(u"Song"_s, 6, false);
    row.show();
    EXPECT_EQ(line.text(), u"third"_s);
}

TEST(CurrentLyricText, NoteForMissingOrEmptyLines) {
    // The second line is empty.
    const QList<LyricLine> lines = {{0, 1, u"one"_s}, {1, 2, QString()}};
    EXPECT_EQ(CurrentLyric::lineText(lines, 0), u"one"_s);
    EXPECT_EQ(CurrentLyric::lineText(lines, 1), u"♪"_s);
    EXPECT_EQ(CurrentLyric::lineText(lines, std::nullopt), u"♪"_s);
    EXPECT_EQ(CurrentLyric::lineText(lines, 2), u"♪"_s); // the list got shorter since
    EXPECT_EQ(CurrentLyric::lineText({}, 0), u"♪"_s);
}

TEST_F(LyricsInApp, RowPadsTheLineUnderTheNotch) {
    LyricRow row(models->music, models->lyrics, scheduler);
    row.resize(380, 40);
    row.show();
    // The row keeps 28 px of height despite the 40 asked for. The line is inset 18 px on each
    // side, so its width is 380 - 36 = 344.
    EXPECT_EQ(row.height(), 28);
    EXPECT_EQ(row.line().geometry(), QRect(18, 0, 344, 28));
}

} // namespace
