// SPDX-License-Identifier: GPL-3.0-or-later
// The text side of the lyrics client: LRC, plain lyrics, search replies,
// Retry-After and the request addresses.
#include "core/lyrics/Lyrics.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QUrlQuery>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

using Status = Lyrics::Status;

// A time-and-text pair, without the id, so parsed lines can be compared and printed by gtest.
struct Timed {
    double time;
    QString text;
};

// Besides converting, checks that ids run 0, 1, 2 and so on in the returned order. After sorting
// by time, ids are therefore renumbered rather than kept from text order.
std::vector<Timed> timed(const QList<LyricLine>& lines) {
    std::vector<Timed> result;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        EXPECT_EQ(lines[i].id, i);
        result.push_back({lines[i].time, lines[i].text});
    }
    return result;
}

// Times are compared within 1e-9 because values like 12.3 come from floating-point parsing.
bool operator==(const Timed& a, const Timed& b) {
    return std::abs(a.time - b.time) < 1e-9 && a.text == b.text;
}

// gtest finds this by lookup in the namespace of Timed and uses it to print values in failure
// messages.
void PrintTo(const Timed& line, std::ostream* out) {
    *out << "(" << line.time << ", \"" << line.text.toStdString() << "\")";
}

// Invalid JSON gives a null document, whose object() is empty.
QJsonObject object(const char* json) {
    return QJsonDocument::fromJson(json).object();
}

} // namespace

TEST(ParseLrc, Table) {
    struct Case {
        const char* name;
        QString text;
        std::vector<Timed> expected;
    };
    // Worked times from the cases: "[75:00.25]" is 75·60 + 0.25 = 4500.25, "[0.5:1e1]" is 0.5·60 +
    // 10 = 40, and "[:01:02]" drops the empty part and reads as 1:02, which is 62. Tags count only
    // in a run at the very start of a line. A malformed tag is skipped on its own, while an
    // unclosed one leaves the rest as text.
    const std::vector<Case> cases = {
        {"two tags on one line", u"[00:12.30][01:05.00] hello"_s, {{12.3, u"hello"_s}, {65.0, u"hello"_s}}},
        {"sorted by time", u"[00:20]b\n[00:10]a"_s, {{10, u"a"_s}, {20, u"b"_s}}},
        {"equal times keep text order",
         u"[00:05]first\n[00:05]second"_s,
         {{5, u"first"_s}, {5, u"second"_s}}},
        {"metadata and untimed lines vanish",
         u"[ar:Someone]\n[ti:Song]\n[offset:+250]\nno time here\n[00:01.5]sung"_s,
         {{1.5, u"sung"_s}}},
        {"offset is not applied", u"[offset:+250][00:02]x"_s, {{2, u"x"_s}}},
        {"three-part tag skipped, the other counts", u"[1:02:03][00:04]x"_s, {{4, u"x"_s}}},
        {"tag with a blank skipped, the other counts", u"[00: 12.5][00:07]x"_s, {{7, u"x"_s}}},
        {"empty parts dropped", u"[:01:02]x"_s, {{62, u"x"_s}}},
        {"timed line without words", u"[00:03]   \t"_s, {{3, QString()}}},
        {"words trimmed of spaces and tabs only", u"[00:01] \t a b \u00a0\t "_s, {{1, u"a b \u00a0"_s}}},
        {"missing ] keeps the rest as text", u"[00:01][00:02"_s, {{1, u"[00:02"_s}}},
        {"tags only at the start", u"[00:01]a [00:02] b"_s, {{1, u"a [00:02] b"_s}}},
        {"leading blank means no tags", u" [00:01]a"_s, {}},
        {"CRLF line ends", u"[00:01]a\r\n[00:02]b\r\n"_s, {{1, u"a"_s}, {2, u"b"_s}}},
        {"lone CR and Unicode line separators",
         u"[00:01]a\r[00:02]b\u2028[00:03]c"_s,
         {{1, u"a"_s}, {2, u"b"_s}, {3, u"c"_s}}},
        {"minutes beyond an hour", u"[75:00.25]late"_s, {{4500.25, u"late"_s}}},
        {"fractions on minutes and exponents", u"[0.5:1e1]x"_s, {{40, u"x"_s}}},
        {"not numbers", u"[aa:bb]x\n[0x1:02]y\n[inf:00]z\n[nan:00]w\n[00:1,5]v\n[:]u\n[]t"_s, {}},
        {"a number too large to be a time", u"[1e308:00]x\n[00:1e400]y"_s, {}},
        {"empty text", QString(), {}},
    };
    for (const Case& c : cases) {
        // Adds the case name to any failure raised in the loop body.
        SCOPED_TRACE(c.name);
        EXPECT_EQ(timed(Lyrics::parseLRC(c.text)), c.expected);
    }
}

// parse() prefers synced lyrics only when they yield at least one timed line. Otherwise it splits
// the plain lyrics into trimmed lines, keeping empty ones. With neither it returns nullopt, also
// for an instrumental record.
TEST(ParseReply, ChoosesSyncedThenPlain) {
    struct Case {
        const char* name;
        const char* json;
        std::optional<Status> status;
        QStringList texts;
    };
    const std::vector<Case> cases = {
        {"synced wins", R"({"syncedLyrics":"[00:01]a","plainLyrics":"b"})", Status::synced, {u"a"_s}},
        {"synced with only metadata falls to plain",
         R"({"syncedLyrics":"[ar:X]\n[ti:Y]","plainLyrics":"b"})",
         Status::plain,
         {u"b"_s}},
        {"plain lines trimmed, empty lines kept",
         R"({"syncedLyrics":null,"plainLyrics":" one\t\n\ntwo \r\nthree"})",
         Status::plain,
         {u"one"_s, QString(), u"two"_s, u"three"_s}},
        {"both null", R"({"instrumental":true,"syncedLyrics":null,"plainLyrics":null})", std::nullopt, {}},
        {"empty strings", R"({"syncedLyrics":"","plainLyrics":""})", std::nullopt, {}},
        {"wrong types count as missing", R"({"syncedLyrics":12,"plainLyrics":["a"]})", std::nullopt, {}},
        {"fields missing", R"({"id":1})", std::nullopt, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<Lyrics::Found> found = Lyrics::parse(object(c.json));
        // A failed ASSERT here ends the whole test, so later cases do not run.
        ASSERT_EQ(found.has_value(), c.status.has_value());
        if (!found)
            continue;
        EXPECT_EQ(found->status, *c.status);
        QStringList texts;
        for (const LyricLine& line : found->lines) {
            EXPECT_EQ(line.id, texts.size());
            // Plain lines carry no time, so each must be 0.
            if (found->status == Status::plain) {
                EXPECT_EQ(line.time, 0);
            }
            texts.append(line.text);
        }
        EXPECT_EQ(texts, c.texts);
    }
}

// Results 0.5 seconds off count as close and 4 off do not. When none is close, every result is
// used. Among the results used, a synced one beats a plain one listed earlier. A duration of 0
// turns the filter off, an entry without a duration is never close, and anything that is not a
// JSON array gives Status::none.
TEST(SearchReply, FiltersByDurationAndPrefersSynced) {
    struct Case {
        const char* name;
        const char* json;
        double duration;
        Status status;
        QString firstText;
    };
    const std::vector<Case> cases = {
        {"only the close result counts",
         R"([{"duration":200.5,"plainLyrics":"close"},{"duration":230,"syncedLyrics":"[00:01]far"}])", 201,
         Status::plain, u"close"_s},
        {"no close result: all count", R"([{"duration":230,"syncedLyrics":"[00:01]far"}])", 201,
         Status::synced, u"far"_s},
        {"4 seconds apart is not close",
         R"([{"duration":205,"plainLyrics":"edge"},{"duration":300,"syncedLyrics":"[00:01]far"}])", 201,
         Status::synced, u"far"_s},
        {"synced after plain wins",
         R"([{"duration":201,"plainLyrics":"plain"},{"duration":201,"syncedLyrics":"[00:01]synced"}])", 201,
         Status::synced, u"synced"_s},
        {"no duration: no filter",
         R"([{"duration":100,"plainLyrics":"a"},{"duration":230,"syncedLyrics":"[00:01]b"}])", 0,
         Status::synced, u"b"_s},
        {"entries without lyrics are dropped",
         R"([{"duration":201,"plainLyrics":null},{"duration":201,"plainLyrics":"p"}])", 201, Status::plain,
         u"p"_s},
        {"a missing duration is not close", R"([{"plainLyrics":"a"},{"duration":201,"plainLyrics":"b"}])",
         201, Status::plain, u"b"_s},
        {"empty list", "[]", 201, Status::none, QString()},
        {"not a list", R"({"syncedLyrics":"[00:01]a"})", 201, Status::none, QString()},
        {"not JSON", "<html>", 201, Status::none, QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Lyrics::Found found = Lyrics::chooseFromSearch(c.json, c.duration);
        EXPECT_EQ(found.status, c.status);
        // Only the first line is compared; no lines stands for an empty string.
        EXPECT_EQ(found.lines.isEmpty() ? QString() : found.lines.first().text, c.firstText);
    }
}

// A separator counts only with a space before it, so "Song-Remix(Live)[x]" stays whole. The cut is
// at the earliest separator, and a title that starts with one becomes empty.
TEST(ShortenTitle, CutsAtTheFirstOfEachSeparator) {
    const std::vector<std::pair<QString, QString>> cases = {
        {u"Song - Remastered 2011 (Live) [Bonus]"_s, u"Song"_s},
        {u"Song (Live) [Bonus]"_s, u"Song"_s},
        {u"Song [Bonus] (Live)"_s, u"Song"_s},
        {u"Song-Remix(Live)[x]"_s, u"Song-Remix(Live)[x]"_s},
        {u"A - B - C"_s, u"A"_s},
        {u" - leading"_s, QString()},
        {u"Plain"_s, u"Plain"_s},
    };
    for (const auto& [title, expected] : cases)
        EXPECT_EQ(Lyrics::shortenTitle(title), expected) << title.toStdString();
}

// Numeric seconds are trimmed and clamped to 5..3600: "2" and "-10" give 5, while "7200" and "1e9"
// give 3600. Anything else gives 60, including an HTTP date, an empty header and "inf".
TEST(RetryAfter, SecondsLimitedToFiveUntilAnHour) {
    const std::vector<std::pair<QByteArray, double>> cases = {
        {"2", 5},     {"7200", 3600}, {"120", 120}, {"12.5", 12.5},
        {" 30 ", 30}, {"", 60},       {"soon", 60}, {"Wed, 21 Oct 2026 07:28:00 GMT", 60},
        {"-10", 5},   {"1e9", 3600},  {"inf", 60},
    };
    for (const auto& [header, expected] : cases)
        EXPECT_EQ(Lyrics::retryAfterSeconds(header), expected) << header.toStdString();
}

// Parameters go in the order track_name, artist_name, album_name, duration and are fully
// percent-encoded: '+' as %2B, '&' as %26, '/' as %2F, a space as %20 rather than '+', and "Ü" as
// its UTF-8 bytes %C3%9C. The base path "/base/" is kept and "api/get" is appended to it.
TEST(Addresses, QueryKeysInOrderAndEncoded) {
    const QUrl base(u"https://lyrics.example/base/"_s);
    const std::optional<QUrl> get =
        Lyrics::getAddress(base, u"C++ & Me/You? #1 100% Ünï"_s, u"A=B"_s, u"Al bum"_s, 200.5);
    ASSERT_TRUE(get);
    EXPECT_EQ(get->toString(QUrl::FullyEncoded),
              u"https://lyrics.example/base/api/get?track_name=C%2B%2B%20%26%20Me%2FYou%3F%20%231%20100%25%20"
              "%C3%9Cn%C3%AF&artist_name=A%3DB&album_name=Al%20bum&duration=201"_s);

    // An empty artist is still sent, as "artist_name=" with no value.
    const std::optional<QUrl> search = Lyrics::searchAddress(QUrl(u"http://127.0.0.1:8080"_s), u"x"_s, u""_s);
    ASSERT_TRUE(search);
    EXPECT_EQ(search->toString(QUrl::FullyEncoded),
              u"http://127.0.0.1:8080/api/search?track_name=x&artist_name="_s);

    // Whole seconds, halves away from zero.
    const std::vector<std::pair<double, QString>> durations = {
        {200.4, u"200"_s}, {200.5, u"201"_s}, {0, u"0"_s}, {-2.5, u"-3"_s}, {0.49, u"0"_s}};
    // Rounding goes half away from zero on both sides: 200.5 gives 201 and -2.5 gives -3, while
    // 0.49 gives 0.
    for (const auto& [duration, text] : durations) {
        const std::optional<QUrl> url = Lyrics::getAddress(base, u"t"_s, u"a"_s, u"b"_s, duration);
        ASSERT_TRUE(url);
        EXPECT_EQ(QUrlQuery(*url).queryItemValue(u"duration"_s), text) << duration;
    }

    // No address is built from an empty base, a scheme such as ftp, a NaN duration, or a base that
    // is not a URL.
    EXPECT_FALSE(Lyrics::getAddress(QUrl(), u"t"_s, u"a"_s, u"b"_s, 1));
    EXPECT_FALSE(Lyrics::getAddress(QUrl(u"ftp://host"_s), u"t"_s, u"a"_s, u"b"_s, 1));
    EXPECT_FALSE(Lyrics::getAddress(base, u"t"_s, u"a"_s, u"b"_s, std::nan("")));
    EXPECT_FALSE(Lyrics::searchAddress(QUrl(u"not a url"_s), u"t"_s, u"a"_s));
}

TEST(ParseReply, LinesPastTheLimitAreDropped) {
    QString timedText;
    QString plainText;
    // Each timed line gets a second from 0 to 59 by i % 60, so many lines share a time. The text
    // holds 500 lines more than the limit.
    for (qsizetype i = 0; i < Lyrics::maximumLines + 500; ++i) {
        timedText += u"[00:%1]line %2\n"_s.arg(i % 60).arg(i);
        plainText += u"line %1\n"_s.arg(i);
    }
    const QList<LyricLine> lines = Lyrics::parseLRC(timedText);
    EXPECT_EQ(lines.size(), Lyrics::maximumLines);
    EXPECT_EQ(lines.first().text, u"line 0"_s);

    // One line holding a flood of tags counts every tag as a line.
    const QString tags = u"[00:01]"_s.repeated(int(Lyrics::maximumLines) * 3) + u"la"_s;
    // Three times the limit of tags before one text still yields exactly maximumLines lines.
    EXPECT_EQ(Lyrics::parseLRC(tags).size(), Lyrics::maximumLines);

    const std::optional<Lyrics::Found> plain =
        Lyrics::parse(QJsonObject{{u"plainLyrics"_s, plainText}, {u"syncedLyrics"_s, QJsonValue::Null}});
    ASSERT_TRUE(plain);
    EXPECT_EQ(plain->status, Status::plain);
    EXPECT_EQ(plain->lines.size(), Lyrics::maximumLines);
    // Plain lyrics keep the first maximumLines lines in order, so the last one kept is numbered
    // one below the limit.
    EXPECT_EQ(plain->lines.last().text, u"line %1"_s.arg(Lyrics::maximumLines - 1));
}
