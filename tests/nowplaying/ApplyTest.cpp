// SPDX-License-Identifier: GPL-3.0-or-later
#include "Helpers.h"
#include "core/nowplaying/BridgeReader.h"
#include "core/nowplaying/NowPlaying.h"
#include "platform/fake/ManualScheduler.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

namespace {

// Encoded once and reused as the art field of records; the red one decodes to 8 by 8, as the
// artwork test below checks.
const QByteArray redArt = encodedPicture(Qt::red).toBase64();
const QByteArray blueArt = encodedPicture(Qt::blue).toBase64();

// Model with its callbacks written into one log, so a test sees both which
// callbacks fired and in what order.
struct Fixture {
    ManualScheduler time;
    // The same scheduler is passed for both of the model's first two arguments, and no bridge
    // services are given.
    NowPlaying model{time, time};
    QStringList calls;

    // Each callback appends its name, so calls holds the exact firing order across every record a
    // test feeds.
    Fixture() {
        model.onIdentityChange = [this] { calls << QStringLiteral("identity"); };
        model.onTrackChange = [this] { calls << QStringLiteral("track"); };
        model.onPlayingChange = [this] { calls << QStringLiteral("playing"); };
    }
};

// Expected end state after all records: artwork means a non-null image, tint means artTint has a
// value, and calls is the whole callback log.
struct ApplyCase {
    const char* name;
    std::vector<QByteArray> records; // applied in order, one line each
    QString title;
    bool playing;
    bool artwork;
    bool tint;
    QStringList calls;
};

class ApplyRules : public testing::TestWithParam<ApplyCase> {};

// Each record goes to feed with its newline as a separate chunk and must be accepted before the
// next is sent.
TEST_P(ApplyRules, EndsInTheExpectedState) {
    const ApplyCase& c = GetParam();
    Fixture f;
    for (const QByteArray& record : c.records)
        ASSERT_TRUE(feed(f.model, record + '\n')) << record.constData();

    EXPECT_EQ(f.model.title(), c.title);
    EXPECT_EQ(f.model.isPlaying(), c.playing);
    EXPECT_EQ(!f.model.artwork().isNull(), c.artwork);
    EXPECT_EQ(f.model.artTint().has_value(), c.tint);
    EXPECT_EQ(f.calls, c.calls);
}

// The artKey is title, artist and the byte length of extra, so one song gets different keys for
// different extras: with the extra of 12 bytes for ,"playing":1 the key is One|Band|12, while the
// key for the withArt extra ends in a larger count.
QByteArray song(const char* title, const char* extra = "") {
    return QByteArray(R"({"title":")") + title + R"(","artist":"Band","artKey":")" + title + "|Band|" +
           QByteArray::number(qstrlen(extra)) + '"' + extra + "}";
}
// Starts with a comma because song splices it in before the closing brace; it also marks the song
// as playing.
QByteArray withArt(const QByteArray& art) {
    return R"(,"playing":1,"art":")" + art + '"';
}

// A playing song with a non-empty title fires all three callbacks, in this order.
const QStringList newPlayingSong = {"identity", "track", "playing"};

// A second song adds identity and track but not playing, which was already true. A paused new song
// fires only identity, and an empty title fires no track. With no playing field, rate 1.0 then 0
// gives two playing calls and ends paused. Art that is not base64, or that decodes to text, leaves
// neither artwork nor tint. Wrong-typed fields leave every value at its default and fire nothing.
INSTANTIATE_TEST_SUITE_P(
    NowPlaying, ApplyRules,
    testing::Values(ApplyCase{"NewPlayingSongFiresIdentityThenTrackThenPlaying",
                              {R"({"title":"One","artist":"Band","playing":1,"rate":1})"},
                              "One",
                              true,
                              false,
                              false,
                              newPlayingSong},
                    ApplyCase{"SameSongWithoutArtKeepsTheArtwork",
                              {song("One", withArt(redArt)), song("One", R"(,"playing":1)")},
                              "One",
                              true,
                              true,
                              true,
                              newPlayingSong},
                    ApplyCase{"SameSongWithAnotherArtKeyStillKeepsTheArtwork",
                              {song("One", withArt(redArt)),
                               R"({"title":"One","artist":"Band","artKey":"x","playing":1})"},
                              "One",
                              true,
                              true,
                              true,
                              newPlayingSong},
                    ApplyCase{"NewSongWithoutArtClearsArtworkAndTint",
                              {song("One", withArt(redArt)), song("Two", R"(,"playing":1)")},
                              "Two",
                              true,
                              false,
                              false,
                              QStringList{newPlayingSong} << "identity"
                                                          << "track"},
                    ApplyCase{"ArtArrivingLaterForTheNewSongSetsIt",
                              {song("One", withArt(redArt)), song("Two", R"(,"playing":1)"),
                               song("Two", withArt(blueArt))},
                              "Two",
                              true,
                              true,
                              true,
                              QStringList{newPlayingSong} << "identity"
                                                          << "track"},
                    ApplyCase{"PausedNewSongFiresOnlyIdentity",
                              {R"({"title":"One","artist":"Band","playing":0,"rate":1})"},
                              "One",
                              false,
                              false,
                              false,
                              {"identity"}},
                    ApplyCase{"NewSongWithEmptyTitleNeverFiresTrack",
                              {R"({"title":"","artist":"Band","playing":1})"},
                              "",
                              true,
                              false,
                              false,
                              {"identity", "playing"}},
                    ApplyCase{"MissingPlayingFollowsRate",
                              {R"({"title":"One","rate":1.0})", R"({"title":"One","rate":0})"},
                              "One",
                              false,
                              false,
                              false,
                              {"identity", "track", "playing", "playing"}},
                    ApplyCase{"UndecodableArtIsARecordWithoutArtwork",
                              {song("One", R"(,"playing":1,"art":"@@not base64@@")"),
                               song("One", R"(,"playing":1,"art":"aGVsbG8gd29ybGQ=")")},
                              "One",
                              true,
                              false,
                              false,
                              newPlayingSong},
                    ApplyCase{
                        "FieldsOfTheWrongTypeFallBackToDefaults",
                        {R"({"title":5,"artist":null,"album":[],"duration":"9","elapsed":"3","rate":"1",)"
                         R"("timestamp":"now","playing":"1","bundle":7,"artKey":3,"art":12})"},
                        "",
                        false,
                        false,
                        false,
                        {}}),
    [](const testing::TestParamInfo<ApplyCase>& info) { return std::string(info.param.name); });

// The first record sets real values; the second, with wrong types, resets them to defaults instead
// of keeping them, and JSON true is not accepted for playing.
TEST(NowPlayingApply, WrongTypesLeaveEveryFieldAtItsDefault) {
    Fixture f;
    ASSERT_TRUE(feed(f.model, R"({"title":"One","artist":"Band","album":"LP","duration":200,"elapsed":5,)"
                              R"("rate":1,"playing":1,"bundle":"org.mpris.MediaPlayer2.x","timestamp":1})"
                              "\n"));
    ASSERT_TRUE(feed(f.model, R"({"title":"One","artist":"Band","album":false,"duration":"200",)"
                              R"("elapsed":{},"rate":"1","timestamp":"x","playing":true,"bundle":1})"
                              "\n"));
    EXPECT_EQ(f.model.album(), "");
    EXPECT_EQ(f.model.duration(), 0);
    EXPECT_FALSE(f.model.isPlaying());
    EXPECT_EQ(f.model.playerBusName(), "");
    // A timestamp that is not a number means "now": the position is exactly the base, 0.
    EXPECT_EQ(f.model.elapsed(f.time.now() + 30), 0);
}

// The chunk carries records One and Two, a line that is not JSON, a JSON array, and the first 12
// bytes of Three; only the newest complete record is applied, and the partial line waits for its
// rest.
TEST(NowPlayingApply, ChunkWithTwoRecordsAndHalfAThirdAppliesTheNewerAndKeepsTheHalfForLater) {
    Fixture f;
    const QByteArray third = R"({"title":"Three","artist":"Band","playing":1})"
                             "\n";
    const QByteArray chunk = R"({"title":"One","artist":"Band","playing":1})"
                             "\n"
                             R"({"title":"Two","artist":"Band","playing":1})"
                             "\nnot json\n[1,2]\n" +
                             third.first(12);
    ASSERT_TRUE(feed(f.model, chunk));
    EXPECT_EQ(f.model.title(), "Two");

    ASSERT_TRUE(feed(f.model, third.sliced(12)));
    EXPECT_EQ(f.model.title(), "Three");
    // Two and Three fired identity; One was superseded within its own chunk and never applied.
    EXPECT_EQ(f.calls.count("identity"), 2) << "a record superseded before it was used is dropped";
}

// Hue 0 of the tint comes from the red cover, and the artwork keeps the 8 by 8 size of the encoded
// picture.
TEST(NowPlayingApply, ArtworkTintIsTheAlbumColourOfTheCover) {
    Fixture f;
    ASSERT_TRUE(feed(f.model, song("One", withArt(redArt)) + '\n'));
    ASSERT_TRUE(f.model.artTint());
    EXPECT_EQ(f.model.artTint()->hsvHue(), 0);
    EXPECT_EQ(f.model.artwork().size(), QSize(8, 8));
}

TEST(NowPlayingApply, ToggleWithoutBridgeFlipsLocallyUntilTheNextRecord) {
    Fixture f;
    // Stamped at the current virtual time with three decimals, so the position starts at exactly
    // 10.
    ASSERT_TRUE(feed(f.model, R"({"title":"One","elapsed":10,"rate":1,"playing":1,"timestamp":)" +
                                  QByteArray::number(f.time.now(), 'f', 3) + "}\n"));
    f.calls.clear();
    f.time.advance(5);
    // The fixture has no bridge, so the toggle only changes local state; after 5 seconds of play
    // the position is 15.
    f.model.toggle();
    EXPECT_FALSE(f.model.isPlaying());
    EXPECT_TRUE(f.calls.isEmpty()) << "a local flip is not a confirmed change";
    f.time.advance(20);
    // The 20 seconds after the local pause do not count: 10 + 5 = 15.
    EXPECT_DOUBLE_EQ(f.model.elapsed(f.time.now()), 15);

    ASSERT_TRUE(feed(f.model, R"({"title":"One","elapsed":15,"rate":1,"playing":1})"
                              "\n"));
    EXPECT_TRUE(f.model.isPlaying());
    // The record confirms playing again, and only this confirmed change fires a callback; no
    // identity or track, since the song is the same.
    EXPECT_EQ(f.calls, QStringList{"playing"});
}

struct ElapsedCase {
    const char* name;
    const char* fields; // merged into a record stamped at the current time
    double after;       // seconds after the stamp
    double expected;
};

class Elapsed : public testing::TestWithParam<ElapsedCase> {};

// The timestamp is set to now, so the after offset is the only time that passes since the stamp.
TEST_P(Elapsed, ExtrapolatesFromTheLastRecord) {
    const ElapsedCase& c = GetParam();
    Fixture f;
    QJsonObject record = QJsonDocument::fromJson(c.fields).object();
    record.insert("timestamp", f.time.now());
    ASSERT_TRUE(feed(f.model, QJsonDocument(record).toJson(QJsonDocument::Compact) + '\n'));
    EXPECT_DOUBLE_EQ(f.model.elapsed(f.time.now() + c.after), c.expected);
}

// Rate 0 while playing still moves one second per second, 10 + 5 = 15, and duration 0 sets no
// limit. Rate 2 gives 10 + 2 × 5 = 20. Duration 100 caps 99 + 5 at 100. Paused stays at 30 after
// 60 seconds. A negative position gives 0, and so does a NaN query time.
INSTANTIATE_TEST_SUITE_P(
    NowPlaying, Elapsed,
    testing::Values(
        ElapsedCase{"PlayingAtRateZeroStillAdvances", R"({"elapsed":10,"rate":0,"playing":1,"duration":0})",
                    5, 15},
        ElapsedCase{"DurationLimitsThePosition", R"({"elapsed":99,"rate":1,"playing":1,"duration":100})", 5,
                    100},
        ElapsedCase{"RateScalesTheAdvance", R"({"elapsed":10,"rate":2,"playing":1,"duration":100})", 5, 20},
        ElapsedCase{"PausedStaysPut", R"({"elapsed":30,"rate":1,"playing":0,"duration":100})", 60, 30},
        ElapsedCase{"NegativePositionGivesZero", R"({"elapsed":-8,"rate":1,"playing":0})", 0, 0},
        ElapsedCase{"NotANumberGivesZero", R"({"elapsed":1,"rate":1,"playing":1})", std::nan(""), 0}),
    [](const testing::TestParamInfo<ElapsedCase>& info) { return std::string(info.param.name); });

// Right-to-left override, isolates and direction marks are removed; line break, tab and the bell
// each become a space. Length is capped at 1000 characters: 3000 é give 1000, and 1500 faces, 3000
// UTF-16 units, give 1000 whole faces, so a surrogate pair is counted once and never split.
TEST(NowPlayingApply, SongTextsLoseDisguisesAndEndlessLength) {
    const QString e = QStringLiteral("\u00e9");
    const QString face = QStringLiteral("\U0001F600");
    const struct {
        const char* name;
        QString sent;
        QString shown;
    } cases[] = {
        {"direction override", QStringLiteral("Safe Song \u202egnos.exe"),
         QStringLiteral("Safe Song gnos.exe")},
        {"isolates and marks", QStringLiteral("\u2067a\u2069\u200e b\u061c"), QStringLiteral("a b")},
        {"control characters", QStringLiteral("Line\nBreak\tTab\u0007"), QStringLiteral("Line Break Tab ")},
        {"long text", e.repeated(3000), e.repeated(1000)},
        {"long text of surrogate pairs", face.repeated(1500), face.repeated(1000)},
    };
    // A fresh fixture per case, with the same text sent in all three fields so each is checked on
    // its own.
    for (const auto& c : cases) {
        Fixture f;
        const QJsonObject record{{QStringLiteral("title"), c.sent},
                                 {QStringLiteral("artist"), c.sent},
                                 {QStringLiteral("album"), c.sent}};
        ASSERT_TRUE(feed(f.model, QJsonDocument(record).toJson(QJsonDocument::Compact) + '\n')) << c.name;
        EXPECT_TRUE(f.model.title() == c.shown) << c.name;
        EXPECT_TRUE(f.model.artist() == c.shown) << c.name;
        EXPECT_TRUE(f.model.album() == c.shown) << c.name;
    }
}

QString titleOf(const std::optional<BridgeRecord>& record) {
    return record ? record->fields.value(QStringLiteral("title")).toString() : QStringLiteral("<none>");
}

// 17 MiB arrive with no newline; nothing becomes a record and the held bytes stay within
// longestLine. The rest of the overlong line up to its newline is discarded, and the next line is
// read as normal.
TEST(BridgeReaderLines, OverlongLineIsDroppedAndReadingResumesAfterIt) {
    BridgeReader reader;
    const QByteArray piece(1024 * 1024, 'x');
    for (int i = 0; i < 17; ++i) {
        reader.consume(piece);
        EXPECT_FALSE(reader.hasRecord());
        EXPECT_LE(reader.heldBytes(), BridgeReader::longestLine);
    }
    reader.consume("end of the long line\n"
                   R"({"title":"After"})"
                   "\n");
    EXPECT_EQ(titleOf(reader.takeRecord()), "After");
    EXPECT_FALSE(reader.hasRecord());
}

// Only the newest record is handed on, with a cover taken from any earlier line whose artKey
// matches its own, the newest such cover winning; lines that are not records do not replace one.
// After takeRecord nothing is held.
TEST(BridgeReaderLines, OnlyTheNewestRecordIsHandedOnWithTheNewestCoverForItsKey) {
    // As the bridge writes them: the artwork key names the song's cover, sent once with it.
    const auto line = [](const char* title, const QByteArray& art = {}) {
        // artKey equals the title, so two lines share a key exactly when they share a title.
        return QByteArray(R"({"title":")") + title + R"(","artKey":")" + title + '"' +
               (art.isEmpty() ? QByteArray() : R"(,"art":")" + art + '"') + "}";
    };
    const struct {
        const char* name;
        std::vector<QByteArray> lines;
        QString title;
        std::optional<int> hue; // of the cover handed on
    } cases[] = {
        {"newest wins", {line("One"), line("Two"), line("Three")}, "Three", std::nullopt},
        {"its own cover", {line("One", redArt), line("Two", blueArt)}, "Two", 240},
        {"a cover sent just before it, for the same song", {line("One", redArt), line("One")}, "One", 0},
        {"the newer of two covers for the same song",
         {line("One", blueArt), line("One", redArt), line("One")},
         "One",
         0},
        {"not the cover of another song", {line("One", redArt), line("Two")}, "Two", std::nullopt},
        {"a line that is no record does not replace one",
         {line("One"), "garbage", "[1]"},
         "One",
         std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        BridgeReader reader;
        for (const QByteArray& line : c.lines)
            reader.consume(line + '\n');
        const std::optional<BridgeRecord> record = reader.takeRecord();
        EXPECT_EQ(titleOf(record), c.title);
        ASSERT_TRUE(record);
        // The top-left pixel's hue tells the covers apart: 0 for red, 240 for blue.
        EXPECT_EQ(record->image.isNull() ? std::nullopt
                                         : std::optional(record->image.pixelColor(0, 0).hsvHue()),
                  c.hue);
        EXPECT_FALSE(reader.hasRecord());
        EXPECT_EQ(reader.heldBytes(), 0);
    }
}

} // namespace
