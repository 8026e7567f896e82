// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/control/Duration.h"

#include <gtest/gtest.h>

namespace {

// Tests parseDuration: the forms it accepts and their seconds, a bare number read as minutes when
// asked, and refusals that carry a problem text. Case pairs an input with the expected seconds, or
// with no value.
struct Case {
    const char* text;
    std::optional<double> seconds;
};

TEST(DurationTest, ReadsWhatPeopleType) {
    // Units may be short or long, in any letter case, with spaces around or between them. Colon
    // forms read as m:ss or h:mm:ss, so 1:05:00 is 3900.
    const Case cases[] = {
        {"90", 90},      {"90s", 90},        {"25m", 1500},   {"25 min", 1500},
        {"2m30s", 150},  {"2m 30s", 150},    {"1h30m", 5400}, {"1.5h", 5400},
        {"0.5m", 30},    {"2 minutes", 120}, {"25M", 1500},   {" 3s ", 3},
        {"25:00", 1500}, {"1:05:00", 3900},  {"0:30", 30},    {"0", 0},
    };
    for (const Case& c : cases) {
        const ParsedDuration parsed = parseDuration(QString::fromUtf8(c.text));
        EXPECT_EQ(parsed.seconds, c.seconds) << c.text;
        EXPECT_TRUE(parsed.problem.isEmpty()) << c.text;
    }
}

// A timer counts a bare number in minutes; units and clock readings mean what they say.
TEST(DurationTest, ABareNumberTakesTheUnitOfItsPlace) {
    // As minutes, 1.5 is 90 seconds, while 0:25 is still 25 seconds.
    const Case cases[] = {
        {"25", 1500}, {"1.5", 90}, {"25s", 25}, {"25m", 1500}, {"1h", 3600}, {"25:00", 1500}, {"0:25", 25},
    };
    for (const Case& c : cases) {
        const ParsedDuration parsed = parseDuration(QString::fromUtf8(c.text), BareNumber::minutes);
        EXPECT_EQ(parsed.seconds, c.seconds) << c.text;
    }
    // Two bare numbers are not added together.
    EXPECT_FALSE(parseDuration(u"25 5", BareNumber::minutes).seconds.has_value());
}

TEST(DurationTest, RefusesAnythingElseWithAReason) {
    // These are refused: units out of order or repeated, a number left after a unit, a field of 60
    // or a single digit after a colon, more than three colon fields, exponents, hex, non-ASCII
    // digits and trailing punctuation.
    const char* refused[] = {
        "",     "   ",   "-5m",   "-1",   "m",    "5x",  "5 fortnights", "1h30",    "30m1h",
        "5m5m", "1..5m", ".5m",   "5.m",  "1:60", "1:5", ":30",          "1:2:3:4", "inf",
        "nan",  "1e3",   "5m-1s", "0x10", "٣m",   "5m!", "1::0",
    };
    for (const char* text : refused) {
        const ParsedDuration parsed = parseDuration(QString::fromUtf8(text));
        EXPECT_FALSE(parsed.seconds.has_value()) << text << " read as " << parsed.seconds.value_or(-1);
        EXPECT_FALSE(parsed.problem.isEmpty()) << text;
    }
    // A negative input gets its own message; other failures get the general one with examples.
    EXPECT_EQ(parseDuration(u"-5m").problem,
              QStringLiteral("\"-5m\" is negative; a duration must be positive"));
    EXPECT_EQ(parseDuration(u"soon").problem,
              QStringLiteral("\"soon\" is not a duration; write it like 90s, 25m, 1h30m or 25:00"));
}

} // namespace
