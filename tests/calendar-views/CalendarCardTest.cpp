// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/calendar/CalendarCard.h"

#include "LocalTime.h"
#include "core/calendar/CalendarModel.h"
#include "core/state/NotchState.h"
#include "platform/fake/FakeCalendarSource.h"
#include "platform/fake/ManualScheduler.h"
#include "platform/fake/MemorySettingsStore.h"
#include "ui/calendar/CalendarCardViews.h"
#include "ui/widgets/PillStyle.h"

#include <QImage>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using namespace CalendarCardViews;

// Builds an item lasting 1800 seconds whose first field is the title followed by "1.0", with an
// invalid colour unless one is given.
EventItem item(const QString& title, Instant start, bool allDay, bool tomorrow, QColor color = {}) {
    return {title + "1.0", title, start, start + 1800, allDay, color, tomorrow};
}

// The day word comes from the item's tomorrow flag and the clock format from the locale: the
// United Kingdom gives 14:05, the United States 9:30 AM, and all-day items show no time at all.
TEST(CalendarCardViews, WhenLine) {
    const QLocale twelveHour(QLocale::English, QLocale::UnitedStates);
    const QLocale twentyFourHour(QLocale::English, QLocale::UnitedKingdom);
    EXPECT_EQ(when(item("a", localTime(2026, 3, 10, 14, 5), false, false), twentyFourHour), "Today, 14:05");
    EXPECT_EQ(when(item("a", localTime(2026, 3, 11, 9, 30), false, true), twelveHour), "Tomorrow, 9:30 AM");
    EXPECT_EQ(when(item("a", localTime(2026, 3, 10), true, false), twelveHour), "Today, all day");
    EXPECT_EQ(when(item("a", localTime(2026, 3, 11), true, true), twelveHour), "Tomorrow, all day");
    // The C locale's short format has seconds; times of day never do.
    EXPECT_EQ(when(item("a", localTime(2026, 3, 10, 20, 33) + 3, false, false), QLocale::c()),
              "Today, 20:33");
    // The header's clock drops the seconds the C locale's short format would show, just as the
    // when line does.
    EXPECT_EQ(header(QDateTime(QDate(2026, 3, 9), QTime(20, 33, 3)), QLocale::c()).time, "20:33");
    // Seconds are cut off, not rounded: 07:04:59 stays 07:04, and the hour keeps its leading zero.
    EXPECT_EQ(hoursAndMinutes(QTime(7, 4, 59), QLocale(QLocale::German, QLocale::Germany)), "07:04");
}

TEST(CalendarCardViews, HeaderBodyAndRows) {
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    const QDateTime monday(QDate(2026, 3, 9), QTime(14, 5, 30, 250));
    const Header top = header(monday, QLocale(QLocale::English, QLocale::UnitedKingdom));
    EXPECT_EQ(top.day, "9");
    EXPECT_EQ(top.weekday, "MONDAY");
    EXPECT_EQ(top.month, "March");
    EXPECT_EQ(top.time, "14:05");
    // 14:05:30.250 is 30250 ms into its minute, leaving 60000 - 30250 = 29750 ms until the next
    // minute starts.
    EXPECT_EQ(untilNextMinute(monday), 29750);

    const std::vector<EventItem> four{
        item("One", localTime(2026, 3, 10, 10), false, false, Qt::red),
        item("Two\nlines", localTime(2026, 3, 10, 11), false, false),
        item("Three", localTime(2026, 3, 11), true, true),
        item("Four", localTime(2026, 3, 11, 12), false, true),
    };
    // Without access the invitation shows whatever events exist; with access and no events the
    // nothing-left body shows instead.
    EXPECT_EQ(body(false, four), Body::invitation);
    EXPECT_EQ(body(true, {}), Body::nothingLeft);
    EXPECT_EQ(body(true, four), Body::events);
    // Four items give at most three rows; an invalid colour falls back to the yellow accent passed
    // in, and a newline in a title becomes a single space.
    const std::vector<Row> shown = rows(four, Qt::yellow, english);
    ASSERT_EQ(shown.size(), 3u) << "the fourth event is never shown";
    EXPECT_EQ(shown[0].color, QColor(Qt::red));
    EXPECT_EQ(shown[1].color, QColor(Qt::yellow)) << "no calendar colour: the accent";
    EXPECT_EQ(shown[1].title, "Two lines");
    EXPECT_EQ(shown[2].when, "Tomorrow, all day");
}

// Clicking the access button grants access, stores it in the settings, hides the button and fills
// the list, all in the card that is already on screen.
TEST(CalendarCard, TheButtonAsksForAccessAndTheListShowsWithoutReopening) {
    ManualScheduler scheduler(localTime(2026, 3, 10, 9, 0));
    MemorySettingsStore settings;
    FakeCalendarSource source;
    source.setEvents({{"standup", "Standup", localTime(2026, 3, 10, 9, 30), localTime(2026, 3, 10, 9, 45),
                       false, "#00ff00"}});
    NotchState state(settings, scheduler);
    CalendarModel calendar(source, state, scheduler, scheduler);
    calendar.start();
    CalendarCard card(calendar, state, scheduler);
    card.resize(300, 170);
    card.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&card));

    PillButton* button = card.accessButton();
    ASSERT_TRUE(button->isVisible());
    EXPECT_EQ(button->text(), "Show my calendar");
    EXPECT_GT(button->y(), 40) << "under the header and the invitation";
    QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
    EXPECT_TRUE(calendar.authorized());
    EXPECT_EQ(settings.value("calendarAccess"), QVariant(true)) << "remembered in the settings file";
    EXPECT_FALSE(button->isVisible());
    ASSERT_EQ(calendar.events().size(), 1u);

    // The event's colour is drawn in its row.
    const QImage picture = card.grab().toImage();
    // Column x = 1 is scanned from the top for a pixel of exactly #00ff00, the event's calendar
    // colour, stopping at the first match.
    bool green = false;
    for (int y = 0; y < picture.height() && !green; ++y)
        green = picture.pixelColor(1, y) == QColor(0, 255, 0);
    EXPECT_TRUE(green);
}

} // namespace
