// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/calendar/CalendarModel.h"

#include "LocalTime.h"
#include "core/state/NotchState.h"
#include "platform/fake/FakeCalendarSource.h"
#include "platform/fake/ManualScheduler.h"
#include "platform/fake/MemorySettingsStore.h"

#include <optional>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

namespace {

// Tuesday 10 March 2026, 10:30 local time; a function, since the zone is set in main().
Instant tenThirty() {
    return localTime(2026, 3, 10, 10, 30);
}

// The id also serves as the title, and every event carries the colour #ff0000, which the list
// reads as Qt::red.
CalendarEvent event(const QString& id, Instant start, Instant end, bool allDay = false) {
    return {id, id, start, end, allDay, "#ff0000"};
}

// Members are built in declaration order, so the settings store and scheduler exist before the
// state, and these and the source exist before the model; the same scheduler fills both of the
// model's scheduler arguments.
struct CalendarModelTest : ::testing::Test {
    ManualScheduler scheduler{tenThirty()};
    MemorySettingsStore settings;
    NotchState state{settings, scheduler};
    FakeCalendarSource source;
    CalendarModel model{source, state, scheduler, scheduler};
    std::vector<std::pair<QString, QString>> said;

    // Every announcement is recorded as a pair of title and text for the tests to compare.
    void SetUp() override {
        model.onSoon = [this](const QString& title, const QString& text) { said.emplace_back(title, text); };
    }
    // Consent is stored before start(), so the model begins with access and reads the source
    // straight away.
    void grant() {
        state.setCalendarAccess(true);
        model.start();
    }
    QStringList titles() const {
        QStringList result;
        for (const EventItem& item : model.events())
            result << item.title;
        return result;
    }
};

TEST_F(CalendarModelTest, NothingIsReadBeforeConsentAndTheConsentIsRemembered) {
    // The event starts 600 seconds ahead; advancing 600 seconds brings its start to the present,
    // so the grant below announces it as "Now".
    source.setEvents({event("standup", tenThirty() + 600, tenThirty() + 1200)});
    model.start();
    model.watch();
    scheduler.advance(600);
    EXPECT_FALSE(model.authorized());
    EXPECT_TRUE(model.events().empty());
    EXPECT_TRUE(said.empty());
    EXPECT_EQ(source.starts(), 0);
    EXPECT_EQ(source.queries(), 0);
    EXPECT_EQ(scheduler.pendingCount(), 0u) << "no clock check wakes the program without access";

    int authorizedSignals = 0;
    QObject::connect(&model, &CalendarModel::authorizedChanged, [&](bool) { ++authorizedSignals; });
    model.requestAccess();
    EXPECT_TRUE(model.authorized());
    EXPECT_EQ(authorizedSignals, 1);
    EXPECT_EQ(source.starts(), 1);
    EXPECT_EQ(titles(), QStringList{"standup"}) << "the list fills at once after the grant";
    ASSERT_EQ(said.size(), 1u) << "the meeting starting as access is granted is announced then";
    EXPECT_EQ(said[0].second, "Now");
    said.clear();

    EXPECT_TRUE(state.calendarAccess());

    // The next launch starts with access and does not ask again.
    NotchState nextState(settings, scheduler);
    // A second state over the same settings store finds the stored consent, so the second model
    // starts its source without being asked.
    FakeCalendarSource nextSource;
    CalendarModel next(nextSource, nextState, scheduler, scheduler);
    next.start();
    EXPECT_TRUE(next.authorized());
    EXPECT_EQ(nextSource.starts(), 1);

    // Taking the consent back empties the list and silences the announcements.
    state.setCalendarAccess(false);
    // Revoking through the state alone is enough; the model follows the state's access setting.
    EXPECT_FALSE(model.authorized());
    EXPECT_TRUE(model.events().empty());
    scheduler.advance(600);
    EXPECT_TRUE(said.empty());
    EXPECT_EQ(scheduler.pendingCount(), 0u) << "the clock check stops with the consent";
}

TEST_F(CalendarModelTest, ListKeepsWhatIsAheadTodayAndTomorrowAtMostFour) {
    const Instant today = localTime(2026, 3, 10);
    const Instant tomorrow = localTime(2026, 3, 11);
    const Instant afterTomorrow = localTime(2026, 3, 12);
    // At 10:30 "finished" has already ended and "after tomorrow" starts past the two-day window;
    // the rest come back in start order, which puts the all-day event at midnight first, and the
    // limit of four cuts off "late tomorrow".
    source.setEvents({
        event("after tomorrow", afterTomorrow, afterTomorrow + 3600),
        event("late tomorrow", tomorrow + 20 * 3600, tomorrow + 21 * 3600),
        event("midnight", tomorrow, tomorrow + 1800),
        event("tonight", localTime(2026, 3, 10, 23, 30), localTime(2026, 3, 11, 0, 30)),
        event("finished", localTime(2026, 3, 10, 9), localTime(2026, 3, 10, 10)),
        event("all day", today, tomorrow, true),
        event("under way", localTime(2026, 3, 10, 10), localTime(2026, 3, 10, 11)),
    });
    grant();
    EXPECT_EQ(titles(), (QStringList{"all day", "under way", "tonight", "midnight"}));
    const std::vector<EventItem>& items = model.events();
    ASSERT_EQ(items.size(), 4u);
    // The tomorrow flag follows the start day: "tonight" runs past midnight but starts today.
    EXPECT_FALSE(items[2].tomorrow) << "23:30 tonight";
    EXPECT_TRUE(items[3].tomorrow) << "00:00 tomorrow";
    EXPECT_TRUE(items[0].allDay);
    EXPECT_EQ(items[1].color, QColor(Qt::red));

    // At 11:00 exactly the event under way has ended; the fifth one moves up.
    scheduler.advance(1800);
    // 1800 seconds bring the clock to 11:00, the end of "under way"; an event whose end equals the
    // present is dropped from the list.
    model.refresh();
    EXPECT_EQ(titles(), (QStringList{"all day", "tonight", "midnight", "late tomorrow"}));
    EXPECT_TRUE(model.events()[3].tomorrow);
}

TEST_F(CalendarModelTest, ItemIdsCarryTheStartAndMissingFieldsGetDefaults) {
    // The start is written with at least one decimal, and any fraction is kept: .0, .5 and .25.
    EXPECT_EQ(CalendarModel::itemId("abc", 1767225600.0), "abc1767225600.0");
    EXPECT_EQ(CalendarModel::itemId("abc", 1767225600.5), "abc1767225600.5");
    EXPECT_EQ(CalendarModel::itemId("abc", 1767225600.25), "abc1767225600.25");

    // An event with no id, title or colour: the title falls back to "Event", the colour stays
    // invalid, and a random 36-character UUID takes the place of the id.
    source.setEvents({{QString(), QString(), tenThirty() + 60, tenThirty() + 120, false, QString()}});
    grant();
    ASSERT_EQ(model.events().size(), 1u);
    const EventItem item = model.events()[0];
    EXPECT_EQ(item.title, "Event");
    EXPECT_FALSE(item.color.isValid());
    EXPECT_TRUE(item.id.endsWith(QString::number(static_cast<qint64>(tenThirty() + 60)) + ".0")) << item.id;
    // The other 12 characters are the ten-digit start plus ".0".
    EXPECT_EQ(item.id.size(), 36 + 12) << "a random UUID stands in for the identifier: " << item.id;
}

TEST_F(CalendarModelTest, AnnouncementByLead) {
    struct Case {
        double lead;
        std::optional<QString> text;
    };
    // Leads are in seconds. Anything from 310 down is announced, and 311 is too early. The minutes
    // are the lead over 60, rounded to the nearest with halves going up (310 → 5.17 → 5, 90 → 1.5
    // → 2, 89 → 1.48 → 1). Leads of 0 and -30 say "Now", and -60 is too late.
    const std::vector<Case> cases{
        {311, std::nullopt}, {310, "In 5 min"}, {90, "In 2 min"}, {89, "In 1 min"},
        {30, "In 1 min"},    {0, "Now"},        {-30, "Now"},     {-60, std::nullopt},
    };
    for (const Case& c : cases) {
        // Each case builds its own clock, store, state and model, so nothing said in one case
        // carries into the next.
        ManualScheduler clock{tenThirty()};
        FakeCalendarSource calendar;
        MemorySettingsStore store;
        NotchState freshState(store, clock);
        freshState.setCalendarAccess(true);
        CalendarModel fresh(calendar, freshState, clock, clock);
        std::vector<QString> texts;
        fresh.onSoon = [&](const QString&, const QString& text) { texts.push_back(text); };
        calendar.setEvents({event("meeting", tenThirty() + c.lead, tenThirty() + c.lead + 1800)});
        fresh.start();
        fresh.checkSoon(tenThirty());
        const std::vector<QString> expected = c.text ? std::vector<QString>{*c.text} : std::vector<QString>{};
        EXPECT_EQ(texts, expected) << "lead " << c.lead;
    }
}

TEST_F(CalendarModelTest, TwentySecondClockAnnouncesOnceBeforeAndOnceAtTheStart) {
    const Instant start = tenThirty() + 600;
    source.setEvents({event("review", start, start + 1800),
                      event("holiday", localTime(2026, 3, 10), localTime(2026, 3, 11), true)});
    grant();
    model.watch();
    // Over 720 seconds the 20-second checks pass the point 300 seconds before the start, which
    // gives "In 5 min", and then the start itself; the all-day holiday is never announced.
    scheduler.advance(600 + 120);
    ASSERT_EQ(said.size(), 2u);
    EXPECT_EQ(said[0], std::make_pair(QString("review"), QString("In 5 min")));
    EXPECT_EQ(said[1], std::make_pair(QString("review"), QString("Now")));

    // Created two minutes before it starts: announced at the next check.
    said.clear();
    // The event starts 125 seconds ahead, so the next check 20 seconds later sees a lead of 105,
    // which rounds to 2 minutes.
    const Instant late = scheduler.now() + 125;
    source.add(event("late", late, late + 600));
    scheduler.advance(20);
    ASSERT_EQ(said.size(), 1u);
    EXPECT_EQ(said[0].second, "In 2 min");

    // A moved event carries a new id and is announced again.
    scheduler.advance(200);
    said.clear();
    // Ids carry the start, so the moved review is new to the model; 20 seconds later its lead of
    // 180 gives 3 minutes.
    source.setEvents({event("review", scheduler.now() + 200, scheduler.now() + 900)});
    scheduler.advance(20);
    ASSERT_EQ(said.size(), 1u);
    EXPECT_EQ(said[0].second, "In 3 min");
}

TEST_F(CalendarModelTest, MeetingsAnnouncedTogetherAreSaidOneAfterTheOther) {
    const Instant start = tenThirty() + 10;
    source.setEvents({event("standup", start, start + 900), event("review", start, start + 1800)});
    grant();
    // Announcements due together are spaced 8 seconds apart: the second has not been said after
    // 7.9 seconds but has been by 8.1.
    model.announcementSpacing = 8;
    model.watch();
    scheduler.advance(20);
    ASSERT_EQ(said.size(), 1u) << "the second waits for the first to be seen";
    EXPECT_EQ(said[0].second, "Now");
    scheduler.advance(7.9);
    EXPECT_EQ(said.size(), 1u);
    scheduler.advance(0.2);
    ASSERT_EQ(said.size(), 2u);
    EXPECT_EQ(said[1].second, "Now");
    EXPECT_NE(said[0].first, said[1].first);
}

TEST_F(CalendarModelTest, AnEventWrittenInsideTheWindowIsAnnouncedWhenItArrives) {
    grant();
    model.watch();
    scheduler.advance(5);
    // Written 180 seconds ahead, the event is announced as soon as the source reports it, and then
    // never again.
    source.add(event("call", scheduler.now() + 180, scheduler.now() + 900));
    ASSERT_EQ(said.size(), 1u) << "at once, not a check later";
    EXPECT_EQ(said[0].second, "In 3 min");
    scheduler.advance(60);
    EXPECT_EQ(said.size(), 1u) << "once";
}

TEST_F(CalendarModelTest, TheClockCheckRebuildsAListOlderThanFiveMinutes) {
    grant();
    const int afterStart = source.queries();
    // A check 300 seconds after the last refresh leaves the source alone, while one at 301 seconds
    // queries it, so the list has to be more than 300 seconds old to be rebuilt.
    model.checkSoon(scheduler.now() + 300);
    EXPECT_EQ(source.queries(), afterStart);
    scheduler.advance(301);
    model.checkSoon(scheduler.now());
    EXPECT_EQ(source.queries(), afterStart + 1);
    EXPECT_DOUBLE_EQ(model.lastRefresh(), scheduler.now());
}

} // namespace
