// SPDX-License-Identifier: GPL-3.0-or-later
// The lyrics tab against a loopback lyrics service: what the right side
// shows, the timed lines that follow the song, and clicks that seek.
#include "ui/lyrics/LyricsTab.h"

#include "CardFixture.h"
#include "FakeLrclib.h"
#include "NullServices.h"
#include "ui/lyrics/CurrentLyric.h"
#include "ui/lyrics/LyricsViews.h"
#include "ui/lyrics/PlainLyrics.h"
#include "ui/lyrics/SyncedLyrics.h"
#include "ui/music/MusicCard.h"
#include "ui/widgets/PillStyle.h"

#include <memory>

#include <QTest>

using namespace Qt::StringLiterals;

namespace {

using LyricsViews::Pane;

// Each case maps (setting on, title, status) to a pane: off wins over everything, then an empty
// title gives noSong, then the status decides, with idle shown like loading.
TEST(LyricsPaneTest, ChoosesTheRightSideInOrder) {
    using Status = Lyrics::Status;
    struct Case {
        bool on;
        QString title;
        Status status;
        Pane pane;
    };
    const Case cases[] = {
        {false, u"Song"_s, Status::synced, Pane::off},
        {false, {}, Status::idle, Pane::off},
        {true, {}, Status::synced, Pane::noSong},
        {true, u"Song"_s, Status::synced, Pane::synced},
        {true, u"Song"_s, Status::plain, Pane::plain},
        {true, u"Song"_s, Status::none, Pane::none},
        {true, u"Song"_s, Status::loading, Pane::looking},
        {true, u"Song"_s, Status::idle, Pane::looking},
        {true, u"Song"_s, Status::unreachable, Pane::unreachable},
    };
    // The streamed values name the failing case.
    for (const Case& c : cases)
        EXPECT_EQ(LyricsViews::pane(c.on, c.title, c.status), c.pane)
            << c.on << c.title.toStdString() << int(c.status);
    // The off message names the service it is given.
    EXPECT_EQ(
        LyricsViews::message(Pane::off, u"LRCLIB"_s),
        u"Lyrics are off. To find them, Tobrin sends the song's title, artist, album and length to LRCLIB, "
        "a free lyrics database. You can turn this off again in Settings."_s);
    EXPECT_EQ(LyricsViews::message(Pane::looking, {}), u"Looking for lyrics\u2026"_s);
    EXPECT_EQ(LyricsViews::message(Pane::unreachable, u"LRCLIB"_s), u"Couldn't reach LRCLIB."_s);
}

TEST(LyricsRowStyleTest, CurrentSungAndComingLines) {
    // The current row is 16 px, others 14 px; rows before the current one fade to 0.28, rows after
    // it to 0.5, and with no current row every row is 0.5.
    EXPECT_EQ(LyricsViews::syncedRowStyle(3, 3).size, 16);
    EXPECT_TRUE(LyricsViews::syncedRowStyle(3, 3).current);
    EXPECT_EQ(LyricsViews::syncedRowStyle(2, 3).opacity, 0.28);
    EXPECT_EQ(LyricsViews::syncedRowStyle(4, 3).opacity, 0.5);
    EXPECT_EQ(LyricsViews::syncedRowStyle(0, std::nullopt).opacity, 0.5) << "before the first line";
    // An empty timed line shows a note, and an empty plain line shows a space so it keeps a line's
    // height.
    EXPECT_EQ(LyricsViews::syncedRowText({}), u"♪"_s);
    EXPECT_EQ(LyricsViews::plainRowText({}), u" "_s);
    // Centring stays within the content.
    EXPECT_EQ(LyricsViews::centredOffset(62, 20, 170, 600), 0);
    EXPECT_EQ(LyricsViews::centredOffset(300, 20, 170, 600), 225);
    EXPECT_EQ(LyricsViews::centredOffset(560, 20, 170, 600), 430);
}

// Thirty lines two seconds apart ("line 1" at 2 s...), the fifth without words.
QString timedWords() {
    QString text;
    for (int n = 1; n <= 30; ++n)
        text += u"[%1:%2.00]%3\n"_s.arg(n * 2 / 60, 2, 10, QLatin1Char('0'))
                    .arg(n * 2 % 60, 2, 10, QLatin1Char('0'))
                    .arg(n == 5 ? QString() : u"line %1 of the harbour song"_s.arg(n));
    return text;
}

struct LyricsTabTest : testing::Test {
    FakeLrclib server;
    ManualScheduler clock;
    MemorySettingsStore settings;
    NullServices nulls;
    std::unique_ptr<Models> models;

    LyricsTabTest() {
        // Track 1 has only timed words and track 2 only plain words; both last 120 s, the length
        // song() asks for.
        server.tracks = {
            FakeLrclib::Track{1, u"Harbour Lights"_s, u"The Lantern Choir"_s, u"Paper Harbour"_s, 120, false,
                              QJsonValue::Null, timedWords()},
            FakeLrclib::Track{2, u"Quiet Tide"_s, u"The Lantern Choir"_s, u"Paper Harbour"_s, 120, false,
                              u"first words\n\nafter a blank"_s, QJsonValue::Null},
        };
        // The models are made after the tracks are set, with the lyrics address pointing at the
        // loopback server.
        models = std::make_unique<Models>(nulls.with(
            {.clock = clock, .scheduler = clock, .settings = settings, .lyricsAddress = server.address()}));
    }

    // Returns false if the record is not applied, or if the lookup is still loading after five
    // seconds.
    [[nodiscard]] bool song(const QString& title, double elapsed = 0, bool playing = true) {
        // The lookup starts once the song has settled; the song itself starts after that, so
        // its position is not moved by the wait.
        models->lyrics.load(title, u"The Lantern Choir"_s, u"Paper Harbour"_s, 120);
        // Advancing by settleSeconds starts the lookup before the song record's timestamp, so
        // elapsed is not moved by the wait.
        clock.advance(Lyrics::settleSeconds);
        if (!playRecord(models->music, clock.now(), title, 120, elapsed, playing))
            return false;
        return QTest::qWaitFor([this] { return models->lyrics.status() != Lyrics::Status::loading; }, 5000);
    }
};

TEST_F(LyricsTabTest, TimedLinesFollowTheSongAndAClickSeeks) {
    ASSERT_TRUE(song(u"Harbour Lights"_s));
    ASSERT_TRUE(models->lyrics.hasSynced());
    SyncedLyrics view(models->lyrics, models->music, clock);
    view.resize(420, 170);
    view.show();

    // Before the first line nothing is highlighted and nothing scrolls.
    EXPECT_FALSE(view.index());
    EXPECT_EQ(view.offset(), 0);
    EXPECT_EQ(view.rows()[0].font.pixelSize(), 14);
    EXPECT_EQ(view.rows()[4].text, u"♪"_s) << "a line without words";

    clock.advance(20);
    view.tick();
    ASSERT_EQ(view.index(), 9) << "line 10 starts at 20 s";
    EXPECT_EQ(view.rows()[9].font.pixelSize(), 16);
    // The offset moves toward the centring offset over time, so the test waits until it is within
    // half a pixel.
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return std::abs(view.offset() - view.centringOffset(9)) < 0.5; }, 3000));
    const QRectF current = view.rows()[9].rect;
    EXPECT_NEAR(current.center().y() - view.offset(), view.height() / 2.0, 1)
        << "the current line in the middle";

    // Two lines further down, still on screen: a click seeks to its time.
    const QPointF below = view.rows()[11].rect.center() - QPointF(0, view.offset());
    ASSERT_LT(below.y(), view.height());
    QTest::mouseClick(&view, Qt::LeftButton, {}, below.toPoint());
    EXPECT_DOUBLE_EQ(models->music.elapsed(clock.now()), 24);
    view.tick();
    EXPECT_EQ(view.index(), 11) << "highlighted at the next tick";

    // Paused, the highlight stays; a seek while paused moves it.
    ASSERT_TRUE(playRecord(models->music, clock.now(), u"Harbour Lights"_s, 120, 24, false));
    clock.advance(10);
    view.tick();
    EXPECT_EQ(view.index(), 11);
    models->music.seek(40);
    view.tick();
    EXPECT_EQ(view.index(), 19);

    // Shown again later, the right line is in the middle at once.
    view.hide();
    models->music.seek(10);
    view.show();
    EXPECT_EQ(view.index(), 4);
    EXPECT_EQ(view.offset(), view.centringOffset(4));
    // The view ticks only while shown.
    EXPECT_TRUE(view.isTicking());
    view.hide();
    EXPECT_FALSE(view.isTicking()) << "no tick off screen";
}

// A view keeps what it measured and drew of each row while the row stays the
// same; after line changes, a new colour and a new width it must still look
// exactly as a view made at that moment.
TEST_F(LyricsTabTest, FollowedLinesDrawAsAFreshView) {
    ASSERT_TRUE(song(u"Harbour Lights"_s));
    SyncedLyrics followed(models->lyrics, models->music, clock);
    followed.resize(420, 170);
    followed.show();
    const auto settle = [&](int line) {
        followed.tick();
        EXPECT_EQ(followed.index(), line);
        return QTest::qWaitFor([&] { return followed.offset() == followed.centringOffset(line); }, 3000);
    };
    clock.advance(20);
    ASSERT_TRUE(settle(9));
    followed.resize(300, 170);
    followed.setTint(Qt::cyan);
    followed.resize(420, 170);
    // Skipping a line changes only the colour of the one skipped, then only
    // the tint of the current one changes.
    clock.advance(4);
    ASSERT_TRUE(settle(11));
    followed.setTint(Qt::magenta);

    // A new view with the final tint and size is the reference: rects, offset and pixels must all
    // match.
    SyncedLyrics fresh(models->lyrics, models->music, clock);
    fresh.setTint(Qt::magenta);
    fresh.resize(420, 170);
    fresh.show();
    ASSERT_EQ(fresh.index(), 11);
    ASSERT_EQ(fresh.rows().size(), followed.rows().size());
    for (std::size_t i = 0; i < fresh.rows().size(); ++i)
        EXPECT_EQ(fresh.rows()[i].rect, followed.rows()[i].rect) << "row " << i;
    EXPECT_EQ(fresh.offset(), followed.offset());
    EXPECT_EQ(fresh.grab().toImage(), followed.grab().toImage());
}

TEST_F(LyricsTabTest, RightSideFollowsTheSettingTheSongAndTheResult) {
    LyricsTab tab(models->music, models->lyrics, models->state, clock);
    tab.resize(600, 170);
    tab.show();
    // Lyrics start off, with a message naming the service and buttons to turn them on and to see
    // what is sent.
    ASSERT_EQ(tab.pane(), Pane::off);
    EXPECT_TRUE(tab.messageText().contains(LyricsConfig::serviceName()));
    ASSERT_TRUE(tab.turnOnButton().isVisible());
    EXPECT_TRUE(tab.privacyButton().isVisible());

    QTest::mouseClick(&tab.turnOnButton(), Qt::LeftButton);
    EXPECT_TRUE(models->state.lyricsOn());
    // The click writes lyricsOn to the settings store immediately.
    EXPECT_EQ(settings.values().value(u"lyricsOn"_s), QVariant(true)) << "stored at once";
    EXPECT_EQ(tab.messageText(), u"Play a song to see its words."_s);
    EXPECT_FALSE(tab.turnOnButton().isVisible());

    // A song is playing but no lookup has run yet, so the tab says it is looking.
    ASSERT_TRUE(playRecord(models->music, clock.now(), u"Unknown Song"_s, 120, 0));
    EXPECT_EQ(tab.messageText(), u"Looking for lyrics\u2026"_s);
    // The server has no track with this title, so the lookup ends in none.
    models->lyrics.load(u"Unknown Song"_s, u"The Lantern Choir"_s, {}, 120);
    clock.advance(Lyrics::settleSeconds);
    ASSERT_TRUE(QTest::qWaitFor([this] { return models->lyrics.status() == Lyrics::Status::none; }, 5000));
    EXPECT_EQ(tab.messageText(), u"No lyrics found for this song."_s);
    EXPECT_FALSE(tab.retryButton().isVisible()) << "a song without lyrics has nothing to retry";

    ASSERT_TRUE(song(u"Quiet Tide"_s));
    ASSERT_EQ(tab.pane(), Pane::plain);
    ASSERT_TRUE(tab.plain().isVisible());
    QStringList rows;
    for (const auto& row : tab.plain().rows())
        rows << row.text;
    // Plain rows start with the note, then one row per text line; the blank line becomes a space
    // row.
    EXPECT_EQ(rows, (QStringList{PlainLyrics::note(), u"first words"_s, u" "_s, u"after a blank"_s}));
    EXPECT_GT(tab.plain().rows()[2].rect.height(), 0) << "a blank line keeps its height";

    // Moving to a song with timed words swaps the plain view for the synced one.
    ASSERT_TRUE(song(u"Harbour Lights"_s));
    EXPECT_TRUE(tab.synced().isVisible());
    EXPECT_FALSE(tab.plain().isVisible());
}

TEST_F(LyricsTabTest, MusicCardShowsTheCurrentLineOnlyWithTimedLines) {
    MusicCard card(models->music, models->lyrics, models->state, clock);
    card.resize(384, 170);
    card.show();
    models->state.setLyricsOn(true);
    ASSERT_TRUE(song(u"Quiet Tide"_s));
    EXPECT_FALSE(card.lyricLine().isVisible()) << "untimed words have no current line";
    ASSERT_TRUE(song(u"Harbour Lights"_s, 6.5));
    ASSERT_TRUE(card.lyricLine().isVisible());
    EXPECT_EQ(card.lyricLine().text(), u"line 3 of the harbour song"_s);
    // Turning the setting off hides the line without a new song.
    models->state.setLyricsOn(false);
    EXPECT_FALSE(card.lyricLine().isVisible());
}

} // namespace
