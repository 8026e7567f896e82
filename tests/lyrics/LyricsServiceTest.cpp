// SPDX-License-Identifier: GPL-3.0-or-later
// The lyrics client against a loopback LRCLIB; time-outs and back-off run in
// virtual time.
#include "FakeLrclib.h"
#include "core/lyrics/Lyrics.h"
#include "platform/fake/ManualScheduler.h"

#include <memory>

#include <QTest>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

using Status = Lyrics::Status;
using Track = FakeLrclib::Track;

// Two timed lines, at 10 and 20 seconds, used as a track's synced lyrics.
const QString twoLines = u"[00:10.00]first\n[00:20.00]second"_s;

// Here the synced lyrics come before the plain ones, but Track stores plain first, so the
// initializer swaps them. Every track built here has instrumental set to false.
Track track(int id, const QString& name, const QString& artist, const QString& album, double duration,
            QJsonValue synced, QJsonValue plain = QJsonValue::Null) {
    return Track{id, name, artist, album, duration, false, std::move(plain), std::move(synced)};
}

// Reduces lines to their text so expectations ignore times and ids.
QStringList texts(const QList<LyricLine>& lines) {
    QStringList result;
    for (const LyricLine& line : lines)
        result.append(line.text);
    return result;
}

// Members are destroyed in reverse order, so the client goes before the scheduler and the fake
// server it uses. The same ManualScheduler fills both scheduler arguments, so the client's timers
// move only when a test advances it.
class LyricsService : public ::testing::Test {
protected:
    LyricsService() { remake(); }

    // Builds a new client against this fixture's server; assigning the unique_ptr destroys the
    // previous client. Tests call it between cases so that each case starts without a cache or a
    // back-off.
    void remake() {
        LyricsConfig config;
        config.baseAddress = server.address();
        config.userAgent = "Tobrin 2.3 (https://maker.example)";
        lyrics = std::make_unique<Lyrics>(scheduler, scheduler, config);
    }

    // The song stays long enough to be looked up; then real network and a worker thread stand
    // between the request and its answer.
    [[nodiscard]] bool settle() {
        // Virtual time passes the settle delay so the lookup starts. Then the real event loop runs
        // for up to 5 s while sockets and the worker finish. The result is nodiscard so that a
        // timeout gets asserted.
        scheduler.advance(Lyrics::settleSeconds);
        return QTest::qWaitFor([this] { return lyrics->status() != Status::loading; }, 5000);
    }
    // Used when the server holds the reply: the status then stays loading, so waiting for it to
    // change would only time out.
    [[nodiscard]] bool waitForRequests(int total) {
        return QTest::qWaitFor([this, total] { return server.requests.size() >= total; }, 5000);
    }

    FakeLrclib server;
    ManualScheduler scheduler;
    std::unique_ptr<Lyrics> lyrics;
};

TEST_F(LyricsService, GetFindsTimedLyricsWithOneRequest) {
    const QString title = u"C++ & Me/You? #1 100% Ünï"_s;
    server.tracks = {track(7, title, u"A=B"_s, u"Al bum"_s, 201, twoLines)};
    int changes = 0;
    QObject::connect(lyrics.get(), &Lyrics::changed, [&changes] { ++changes; });

    // 200.6 is sent as 201, which the fake matches against the track's 201 within its 2-second
    // window.
    lyrics->load(title, u"A=B"_s, u"Al bum"_s, 200.6);
    EXPECT_EQ(lyrics->status(), Status::loading);
    ASSERT_TRUE(settle());

    EXPECT_EQ(lyrics->status(), Status::synced);
    EXPECT_EQ(texts(lyrics->lines()), (QStringList{u"first"_s, u"second"_s}));
    // The key is title and artist joined by '|', without album or duration.
    EXPECT_EQ(lyrics->key(), title + u"|A=B"_s);
    EXPECT_TRUE(lyrics->hasSynced());
    EXPECT_EQ(changes, 2); // loading, then synced

    ASSERT_EQ(server.requests.size(), 1);
    const FakeLrclib::Request& request = server.requests.first();
    EXPECT_EQ(request.path, u"/api/get"_s);
    EXPECT_EQ(request.keys(),
              (QStringList{u"track_name"_s, u"artist_name"_s, u"album_name"_s, u"duration"_s}));
    EXPECT_EQ(request.value(u"track_name"_s), title);
    EXPECT_EQ(request.value(u"duration"_s), u"201"_s);
    EXPECT_EQ(request.userAgent, "Tobrin 2.3 (https://maker.example)");
}

TEST_F(LyricsService, IndexFollowsTheLinesOnlyWhenSynced) {
    server.tracks = {track(1, u"Song"_s, u"Band"_s, u"LP"_s, 120, twoLines),
                     track(2, u"Words"_s, u"Band"_s, u"LP"_s, 120, QJsonValue::Null, u"a\nb"_s)};
    // Before any load there are no lines, so there is no index.
    EXPECT_FALSE(lyrics->index(100));

    lyrics->load(u"Song"_s, u"Band"_s, u"LP"_s, 120);
    ASSERT_TRUE(settle());
    // A line counts as current slightly before its time. At 9.9 the line at 10 is already current,
    // while at 9.84 no line is. At 19.85 the line at 20 is current, and positions past the end
    // stay on the last line.
    const std::vector<std::pair<double, std::optional<int>>> cases = {
        {5, std::nullopt}, {9.84, std::nullopt}, {9.9, 0}, {10, 0}, {19.85, 1}, {500, 1}};
    for (const auto& [position, expected] : cases)
        EXPECT_EQ(lyrics->index(position), expected) << position;

    lyrics->load(u"Words"_s, u"Band"_s, u"LP"_s, 120);
    ASSERT_TRUE(settle());
    EXPECT_EQ(lyrics->status(), Status::plain);
    EXPECT_FALSE(lyrics->hasSynced());
    EXPECT_FALSE(lyrics->index(100));
}

TEST_F(LyricsService, SameSongOnceAndFromTheCacheAfterClear) {
    server.tracks = {track(1, u"Song"_s, u"Band"_s, u"LP"_s, 120, twoLines)};
    lyrics->load(u"Song"_s, u"Band"_s, u"LP"_s, 120);
    // Same title and artist with another album and duration count as the same song, so one request
    // serves both loads.
    lyrics->load(u"Song"_s, u"Band"_s, u"Other album"_s, 121);
    ASSERT_TRUE(settle());
    lyrics->load(u"Song"_s, u"Band"_s, u"LP"_s, 120);
    EXPECT_EQ(server.requests.size(), 1);

    // clear() empties what is shown but keeps the cache, which the next load answers from.
    lyrics->clear();
    EXPECT_EQ(lyrics->status(), Status::idle);
    EXPECT_TRUE(lyrics->lines().isEmpty());
    EXPECT_EQ(lyrics->key(), QString());

    lyrics->load(u"Song"_s, u"Band"_s, u"LP"_s, 120);
    EXPECT_EQ(lyrics->status(), Status::synced); // at once, no request
    EXPECT_EQ(texts(lyrics->lines()), (QStringList{u"first"_s, u"second"_s}));
    EXPECT_EQ(server.requests.size(), 1);

    // A song without a title is shown as idle, with no lines and no request.
    lyrics->load(QString(), u"Band"_s, u"LP"_s, 120);
    EXPECT_EQ(lyrics->status(), Status::idle);
    EXPECT_TRUE(lyrics->lines().isEmpty());
}

// Each case starts with a fresh client; the catalogue answers like LRCLIB.
TEST_F(LyricsService, FallsBackToTheSearch) {
    struct Case {
        const char* name;
        QList<Track> tracks;
        QString title;
        double duration;
        Status status;
        QStringList lines;
        QString searchedTitle; // empty: no search expected
    };
    const QString long_ = u"Song - Remastered 2011 (Live) [Bonus]"_s;
    // With duration 0 the fake rejects the get with 400, and the unfiltered search picks the
    // synced result. An instrumental record found by the get has no words, so the search runs and
    // finds none. A synced field holding only tags falls back to the plain text of the same
    // record, without a search.
    const std::vector<Case> cases = {
        {"no match: search with the shortened title",
         {track(1, u"Song"_s, u"Band"_s, u"Single"_s, 201, twoLines)},
         long_,
         201,
         Status::synced,
         {u"first"_s, u"second"_s},
         u"Song"_s},
        {"only the search result close in length counts",
         {track(1, u"Song"_s, u"Band"_s, u"X"_s, 200.5, QJsonValue::Null, u"close"_s),
          track(2, u"Song"_s, u"Band"_s, u"Y"_s, 230, u"[00:01]far"_s)},
         u"Song"_s,
         201,
         Status::plain,
         {u"close"_s},
         u"Song"_s},
        {"a result far off in length is still used when it is the only one",
         {track(2, u"Song"_s, u"Band"_s, u"Y"_s, 230, u"[00:01]far"_s)},
         u"Song"_s,
         201,
         Status::synced,
         {u"far"_s},
         u"Song"_s},
        {"synced beats an earlier plain result",
         {track(1, u"Song"_s, u"Band"_s, u"X"_s, 201, QJsonValue::Null, u"plain"_s),
          track(2, u"Song"_s, u"Band"_s, u"Y"_s, 202, u"[00:01]synced"_s)},
         u"Song"_s,
         201,
         Status::synced,
         {u"synced"_s},
         u"Song"_s},
        {"duration 0: the get is refused, the search is not filtered",
         {track(1, u"Song"_s, u"Band"_s, u"LP"_s, 100, QJsonValue::Null, u"plain"_s),
          track(2, u"Song"_s, u"Band"_s, u"LP"_s, 230, u"[00:01]synced"_s)},
         u"Song"_s,
         0,
         Status::synced,
         {u"synced"_s},
         u"Song"_s},
        {"instrumental record without words: search",
         {track(1, u"Song"_s, u"Band"_s, u"LP"_s, 201, QJsonValue::Null)},
         u"Song"_s,
         201,
         Status::none,
         {},
         u"Song"_s},
        {"synced holding only tags falls to plain, no search",
         {track(1, u"Song"_s, u"Band"_s, u"LP"_s, 201, u"[ar:Band]\n[ti:Song]"_s, u"words"_s)},
         u"Song"_s,
         201,
         Status::plain,
         {u"words"_s},
         QString()},
        {"nothing anywhere", {}, u"Song"_s, 201, Status::none, {}, u"Song"_s},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        server.tracks = c.tracks;
        server.requests.clear();
        // Requests are cleared and the client rebuilt, so each case starts with an empty cache and
        // counts only its own requests.
        remake();
        lyrics->load(c.title, u"Band"_s, u"LP"_s, c.duration);
        ASSERT_TRUE(settle());
        EXPECT_EQ(lyrics->status(), c.status);
        EXPECT_EQ(texts(lyrics->lines()), c.lines);
        if (c.searchedTitle.isEmpty()) {
            EXPECT_EQ(server.requests.size(), 1);
            continue;
        }
        ASSERT_EQ(server.requests.size(), 2);
        // The get always goes first, with the duration rounded to whole seconds.
        EXPECT_EQ(server.requests[0].value(u"duration"_s), QString::number(qRound(c.duration)));
        const FakeLrclib::Request& search = server.requests[1];
        EXPECT_EQ(search.path, u"/api/search"_s);
        // The search sends only the shortened title and the artist; album and duration are left
        // out.
        EXPECT_EQ(search.keys(), (QStringList{u"track_name"_s, u"artist_name"_s}));
        EXPECT_EQ(search.value(u"track_name"_s), c.searchedTitle);
        EXPECT_EQ(search.value(u"artist_name"_s), u"Band"_s);
    }
}

TEST_F(LyricsService, FailedLookupIsCachedAndNotRepeated) {
    lyrics->load(u"Unknown"_s, u"Nobody"_s, u""_s, 100);
    ASSERT_TRUE(settle());
    EXPECT_EQ(lyrics->status(), Status::none);
    // A 404 from the get and an empty search make two requests and end as none.
    EXPECT_EQ(server.requests.size(), 2);

    lyrics->clear();
    // The none result was cached, so after clear() it comes back at once without a request.
    lyrics->load(u"Unknown"_s, u"Nobody"_s, u""_s, 100);
    EXPECT_EQ(lyrics->status(), Status::none);
    EXPECT_EQ(server.requests.size(), 2);
}

TEST_F(LyricsService, AServiceThatCannotBeReachedIsNoSongWithoutLyricsAndIsAskedAgain) {
    server.tracks = {track(1, u"Song"_s, u"Band"_s, u"LP"_s, 120, twoLines)};
    struct Case {
        const char* name;
        std::optional<FakeLrclib::Response> failure; // nothing: the connection is refused
    };
    const std::vector<Case> cases = {
        {"a server error", FakeLrclib::Response{503, "busy", {}}},
        {"a bad gateway", FakeLrclib::Response{502, "", {}}},
        {"no network", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        server.requests.clear();
        if (c.failure) {
            server.intercept = [&c](const FakeLrclib::Request&) { return c.failure; };
            remake();
        } else {
            server.intercept = nullptr;
            LyricsConfig config;
            // Port 1 on loopback has no listener, so the connection is refused.
            config.baseAddress = QUrl(u"http://127.0.0.1:1"_s); // nothing listens there
            lyrics = std::make_unique<Lyrics>(scheduler, scheduler, config);
        }
        lyrics->load(u"Song"_s, u"Band"_s, u"LP"_s, 120);
        ASSERT_TRUE(settle());
        // Server errors and a refused connection both give unreachable rather than none.
        EXPECT_EQ(lyrics->status(), Status::unreachable);
        EXPECT_TRUE(lyrics->cache().isEmpty()) << "the failure is not remembered as the song's";

        // Retry is tried only where the client points at the fake server, which the refused case
        // does not.
        if (!c.failure)
            continue;
        // The service is back: Retry finds the words for the same song.
        server.intercept = nullptr;
        // retry() goes straight to loading without the settle delay, so the wait below does not
        // advance the scheduler.
        lyrics->retry();
        EXPECT_EQ(lyrics->status(), Status::loading);
        ASSERT_TRUE(QTest::qWaitFor([this] { return lyrics->status() != Status::loading; }, 5000));
        EXPECT_EQ(lyrics->status(), Status::synced);
    }
}

TEST_F(LyricsService, TooManyRequestsBacksOff) {
    server.tracks = {track(1, u"Song"_s, u"Band"_s, u"LP"_s, 120, twoLines),
                     track(2, u"Next"_s, u"Band"_s, u"LP"_s, 120, twoLines)};
    server.intercept = [](const FakeLrclib::Request&) -> std::optional<FakeLrclib::Response> {
        return FakeLrclib::Response{429, "{}", {{"Retry-After", "120"}}};
    };
    // start is the moment the request goes out, after the settle delay, and the back-off counts
    // from there.
    const Instant start = scheduler.now() + Lyrics::settleSeconds;
    lyrics->load(u"Song"_s, u"Band"_s, u"LP"_s, 120);
    ASSERT_TRUE(settle());
    EXPECT_EQ(lyrics->status(), Status::unreachable) << "a refusal says nothing about the song";
    // The intercept answers every path, so the search meets the 429 too.
    EXPECT_EQ(server.requests.size(), 2); // the 429 on the get still leads to the search
    EXPECT_EQ(lyrics->waitUntil(), start + 120);

    // While backing off, a new song asks nothing and is not remembered as shown.
    server.intercept = nullptr;
    // At 119 of the 120 seconds the back-off still holds.
    scheduler.advance(119);
    lyrics->load(u"Next"_s, u"Band"_s, u"LP"_s, 120);
    EXPECT_EQ(lyrics->status(), Status::unreachable);
    EXPECT_EQ(lyrics->key(), QString());
    EXPECT_EQ(server.requests.size(), 2);

    // The song that met the 429 is not cached: after the wait it is asked about again.
    lyrics->load(u"Song"_s, u"Band"_s, u"LP"_s, 120);
    EXPECT_EQ(lyrics->status(), Status::unreachable);
    // Nothing is cached under the song's key, so it will be looked up again once the wait is over.
    EXPECT_FALSE(lyrics->cache().contains(u"Song|Band"_s));

    // The 120th second ends the back-off, so the next load starts a lookup again.
    scheduler.advance(1);
    lyrics->load(u"Next"_s, u"Band"_s, u"LP"_s, 120);
    EXPECT_EQ(lyrics->status(), Status::loading);
    ASSERT_TRUE(settle());
    EXPECT_EQ(lyrics->status(), Status::synced);
}

TEST_F(LyricsService, TooManyRequestsOnTheGetOnlyStillFindsBySearch) {
    server.tracks = {track(1, u"Song"_s, u"Band"_s, u"LP"_s, 120, twoLines)};
    server.intercept = [](const FakeLrclib::Request& request) -> std::optional<FakeLrclib::Response> {
        if (request.path == u"/api/get"_s)
            return FakeLrclib::Response{429, "{\"message\":\"slow down\"}", {}};
        return std::nullopt;
    };
    lyrics->load(u"Song"_s, u"Band"_s, u"LP"_s, 120);
    ASSERT_TRUE(settle());
    EXPECT_EQ(lyrics->status(), Status::synced);
    // Without a Retry-After header the back-off is 60 seconds from the refusal. The scheduler has
    // not moved since then.
    EXPECT_EQ(lyrics->waitUntil(), scheduler.now() + 60); // no Retry-After: a minute
}

TEST_F(LyricsService, SilentServiceTimesOutAfterEightSeconds) {
    server.tracks = {track(1, u"Song"_s, u"Band"_s, u"LP"_s, 120, twoLines)};
    // Holding the get leaves the client waiting, so only virtual time can end the wait.
    server.holdPath = u"/api/get"_s;
    lyrics->load(u"Song"_s, u"Band"_s, u"LP"_s, 120);
    scheduler.advance(Lyrics::settleSeconds);
    ASSERT_TRUE(waitForRequests(1));

    scheduler.advance(7.9);
    // Lets any reply or timer event surface before checking that nothing has changed at 7.9
    // seconds.
    QCoreApplication::processEvents();
    EXPECT_EQ(lyrics->status(), Status::loading);
    EXPECT_EQ(server.requests.size(), 1);

    // The last 0.1 reaches 8 seconds. The get is given up, and the search, which is not held,
    // answers.
    scheduler.advance(0.1);
    ASSERT_TRUE(QTest::qWaitFor([this] { return lyrics->status() != Status::loading; }, 5000));
    EXPECT_EQ(lyrics->status(), Status::synced);
    ASSERT_EQ(server.requests.size(), 2);
    EXPECT_EQ(server.requests[1].path, u"/api/search"_s);
}

TEST_F(LyricsService, SongThatChangesBeforeItSettlesIsNeverAskedFor) {
    server.tracks = {track(1, u"Song 200"_s, u"Band"_s, u"LP"_s, 120, twoLines)};
    // Two hundred titles a second: none stays long enough but the last.
    for (int i = 1; i <= 200; ++i) {
        // Each load restarts the settle wait. 200 steps of 5 ms make one second of virtual time
        // without a request.
        lyrics->load(u"Song %1"_s.arg(i), u"Band"_s, u"LP"_s, 120);
        EXPECT_EQ(lyrics->status(), Status::loading);
        scheduler.advance(0.005);
    }
    QCoreApplication::processEvents();
    EXPECT_TRUE(server.requests.isEmpty());

    // Only after a full settle delay without a new song does the last title get its single
    // request.
    scheduler.advance(Lyrics::settleSeconds);
    ASSERT_TRUE(QTest::qWaitFor([this] { return lyrics->status() != Status::loading; }, 5000));
    EXPECT_EQ(lyrics->status(), Status::synced);
    ASSERT_EQ(server.requests.size(), 1);
    EXPECT_EQ(server.requests[0].value(u"track_name"_s), u"Song 200"_s);
}

TEST_F(LyricsService, LookupOfASupersededSongIsAbandoned) {
    server.tracks = {track(1, u"Old"_s, u"Band"_s, u"LP"_s, 120, u"[00:01]old words"_s),
                     track(2, u"New"_s, u"Band"_s, u"LP"_s, 120, u"[00:01]new words"_s)};
    // The old song's get is held so that it is still running when the song changes.
    server.holdPath = u"/api/get"_s;
    lyrics->load(u"Old"_s, u"Band"_s, u"LP"_s, 120);
    scheduler.advance(Lyrics::settleSeconds);
    ASSERT_TRUE(waitForRequests(1));

    // From here new gets are answered at once, so the new song's lookup completes.
    server.holdPath.clear();
    lyrics->load(u"New"_s, u"Band"_s, u"LP"_s, 120);
    ASSERT_TRUE(settle());
    EXPECT_EQ(texts(lyrics->lines()), QStringList{u"new words"_s});
    // The old request was cut off, not left to run to its end.
    EXPECT_TRUE(QTest::qWaitFor([this] { return server.abandonedHeld() == 1; }, 5000));
    // release() writes only to sockets that are still connected, so the old request, already cut
    // off, gets nothing.
    server.release();
    QCoreApplication::processEvents();
    // The old song never had an answer, so nothing is cached for it.
    EXPECT_FALSE(lyrics->cache().contains(u"Old|Band"_s));

    // Back to the old song: it is asked about afresh.
    lyrics->load(u"Old"_s, u"Band"_s, u"LP"_s, 120);
    ASSERT_TRUE(settle());
    EXPECT_EQ(texts(lyrics->lines()), QStringList{u"old words"_s});
    // Three gets: the held old one, the new one, and the fresh old one.
    EXPECT_EQ(server.count(u"/api/get"_s), 3);
}

TEST_F(LyricsService, ReturningToASongWhoseLookupRunsJoinsIt) {
    server.tracks = {track(1, u"Old"_s, u"Band"_s, u"LP"_s, 120, u"[00:01]old words"_s),
                     track(2, u"New"_s, u"Band"_s, u"LP"_s, 120, u"[00:01]new words"_s)};
    server.holdPath = u"/api/get"_s;
    lyrics->load(u"Old"_s, u"Band"_s, u"LP"_s, 120);
    scheduler.advance(Lyrics::settleSeconds);
    ASSERT_TRUE(waitForRequests(1));
    // A glance at another song that does not stay.
    lyrics->load(u"New"_s, u"Band"_s, u"LP"_s, 120);
    // Half the settle delay is too short for the new song to send a request.
    scheduler.advance(Lyrics::settleSeconds / 2);
    lyrics->load(u"Old"_s, u"Band"_s, u"LP"_s, 120);
    // Back on the song whose get is still held, loading continues on that request instead of
    // starting another.
    EXPECT_EQ(lyrics->status(), Status::loading);

    // Releasing lets the held get answer, so the count stays at one get.
    server.release();
    ASSERT_TRUE(settle());
    EXPECT_EQ(texts(lyrics->lines()), QStringList{u"old words"_s});
    EXPECT_EQ(server.count(u"/api/get"_s), 1);
}

TEST_F(LyricsService, OversizedRepliesAreCutOffAndCountAsNoAnswer) {
    // Two MiB of 'x' in the synced lyrics push the Content-Length past the client's limit.
    const QByteArray huge = FakeLrclib::record(
        track(1, u"Song"_s, u"Band"_s, u"LP"_s, 120, u"[00:01]%1"_s.arg(QString(2 * 1024 * 1024, u'x'))));
    struct Case {
        const char* name;
        FakeLrclib::Response response;
        bool chunked = false;
        QByteArray filler = {};
    };
    const QByteArray gzipHeader("\x1f\x8b\x08\x00\x00\x00\x00\x00\x00\x03", 10);
    // In each case the get meets the bad reply and the search answers normally. Finding the words
    // by search shows the get was dropped rather than left waiting.
    const std::vector<Case> cases = {
        {"a length past the limit", {200, huge, {{"Content-Type", "application/json"}}, false}},
        {"no length and no end", {200, "{\"syncedLyrics\":\"", {}, true}},
        {"chunked without an end", {200, "{\"syncedLyrics\":\"", {}, true}, true},
        // Empty compressed blocks: the bytes keep coming, text never does.
        {"compressed to nothing without an end",
         {200, gzipHeader, {{"Content-Encoding", "gzip"}}, true},
         false,
         QByteArray("\x00\x00\x00\xff\xff", 5)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        server.chunkEndless = c.chunked;
        server.endlessFiller = c.filler;
        server.tracks = {track(1, u"Song"_s, u"Band"_s, u"LP"_s, 120, u"[00:01]found by search"_s)};
        server.requests.clear();
        server.intercept = [&c](const FakeLrclib::Request& request) -> std::optional<FakeLrclib::Response> {
            if (request.path == u"/api/get"_s)
                return c.response;
            return std::nullopt;
        };
        remake();
        lyrics->load(u"Song"_s, u"Band"_s, u"LP"_s, 120);
        ASSERT_TRUE(settle());
        EXPECT_EQ(texts(lyrics->lines()), QStringList{u"found by search"_s});
        EXPECT_EQ(server.requests.size(), 2);
    }
    // The byte total sums every endless case, since the same server serves them all. Staying under
    // 16 MiB shows the client stopped reading each reply early.
    EXPECT_LT(server.endlessBytesSent(), 16 * 1024 * 1024) << "the endless reply was read on and on";
}

TEST_F(LyricsService, ModelGoneBeforeTheAnswerIsHarmless) {
    server.tracks = {track(1, u"Song"_s, u"Band"_s, u"LP"_s, 120, twoLines)};
    server.holdPath = u"/api/get"_s;
    lyrics->load(u"Song"_s, u"Band"_s, u"LP"_s, 120);
    scheduler.advance(Lyrics::settleSeconds);
    ASSERT_TRUE(waitForRequests(1));
    // The client is destroyed while its get is held, and the release afterwards writes to any
    // socket still open.
    lyrics.reset();
    server.release();
    QTest::qWait(100);
    // No timer of the destroyed client is left waiting in the scheduler.
    EXPECT_FALSE(scheduler.hasPending());
}

} // namespace
