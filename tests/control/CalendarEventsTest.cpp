// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/control/CalendarEvents.h"

#include <QDateTime>

#include <gtest/gtest.h>

namespace {

// Tests how CalendarEvents parses typed moments, the card's event window and its checks, and how
// events become records. local builds an Instant from wall-clock fields in the machine's time
// zone, so expectations follow whatever zone the tests run in. Moments with an explicit offset or
// an @ prefix are compared with a fixed count instead.
Instant local(int year, int month, int day, int hour = 0, int minute = 0) {
    return static_cast<Instant>(
        QDateTime(QDate(year, month, day), QTime(hour, minute), Qt::LocalTime).toSecsSinceEpoch());
}

TEST(CalendarEventsTest, MomentsAsTheyAreTyped) {
    // Relative words are read against this given now: "now" returns it, while "today" and
    // "tomorrow" give midnight of its day and of the next.
    const Instant now = local(2030, 1, 14, 15, 20);
    struct Case {
        const char* text;
        std::optional<Instant> moment;
    };
    // A date and time may be joined by T or by a space. The Z and +09:00 forms both name one
    // instant. Impossible dates, month 13, free words, an empty string and a bare @ all give no
    // value.
    const Case cases[] = {
        {"now", now},
        {"today", local(2030, 1, 14)},
        {"tomorrow", local(2030, 1, 15)},
        {"2030-02-01", local(2030, 2, 1)},
        {"2030-02-01T09:30", local(2030, 2, 1, 9, 30)},
        {"2030-02-01 09:30", local(2030, 2, 1, 9, 30)},
        {"2030-02-01T09:30:00Z", 1896168600},
        {"2030-02-01T18:30+09:00", 1896168600},
        {"@1896168600", 1896168600},
        {"2030-02-30", std::nullopt},
        {"2030-13-01T09:00", std::nullopt},
        {"next week", std::nullopt},
        {"", std::nullopt},
        {"@", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CalendarEvents::parseMoment(QString::fromUtf8(c.text), now), c.moment) << c.text;
}

TEST(CalendarEventsTest, TheCardsWindowAndWindowsThatCannotBeAnswered) {
    // The window runs from the given time to midnight two days on, so 23:59 on the 14th ends at
    // the start of the 16th.
    EXPECT_EQ(CalendarEvents::cardWindow(local(2030, 1, 14, 23, 59)),
              std::pair(local(2030, 1, 14, 23, 59), local(2030, 1, 16)));
    EXPECT_TRUE(CalendarEvents::windowProblem(local(2030, 1, 14), local(2030, 1, 16)).isEmpty());
    // Reversed and empty windows get a problem text, and so does a window spanning just over a
    // year.
    EXPECT_FALSE(CalendarEvents::windowProblem(local(2030, 1, 16), local(2030, 1, 14)).isEmpty());
    EXPECT_FALSE(CalendarEvents::windowProblem(local(2030, 1, 14), local(2030, 1, 14)).isEmpty());
    EXPECT_FALSE(CalendarEvents::windowProblem(local(2030, 1, 1), local(2031, 1, 3)).isEmpty());
}

TEST(CalendarEventsTest, RecordsInStartOrderWithTheirSource) {
    // The input is given out of start order, and the 09:00 event is expected first in the output.
    const QList<QVariantMap> records = CalendarEvents::records({
        {"b", "Later", local(2030, 1, 14, 12), local(2030, 1, 14, 13), false, "#ff0000", "Work",
         "/cal/work.ics"},
        {"a", "", local(2030, 1, 14, 9), local(2030, 1, 14, 10), false, {}, "Personal", {}},
    });
    ASSERT_EQ(records.size(), 2);
    // A record without a file path is tagged "eds"; one with a path is tagged "file" and keeps the
    // path.
    EXPECT_EQ(records[0].value("title"), "Event") << "an event without a title, as the card calls it";
    EXPECT_EQ(records[0].value("source"), "eds");
    EXPECT_EQ(records[1].value("source"), "file");
    EXPECT_EQ(records[1].value("file"), "/cal/work.ics");
    EXPECT_EQ(records[1].value("calendar"), "Work");
    EXPECT_EQ(records[1].value("color"), "#ff0000");
    // startText is ISO text that reads back to the same second.
    EXPECT_EQ(QDateTime::fromString(records[1].value("startText").toString(), Qt::ISODate).toSecsSinceEpoch(),
              static_cast<qint64>(local(2030, 1, 14, 12)));
}

} // namespace
