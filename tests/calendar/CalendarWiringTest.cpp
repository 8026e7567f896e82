// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/launch/CalendarWiring.h"

#include "LocalTime.h"
#include "core/calendar/CalendarModel.h"
#include "core/state/NotchState.h"
#include "platform/fake/FakeCalendarSource.h"
#include "platform/fake/ManualScheduler.h"
#include "platform/fake/MemorySettingsStore.h"

#include <gtest/gtest.h>

namespace {

// Consent and the peek wiring are both in place before start().
struct CalendarWiringTest : ::testing::Test {
    ManualScheduler scheduler{localTime(2026, 3, 10, 9, 0)};
    MemorySettingsStore settings;
    FakeCalendarSource source;
    NotchState state{settings, scheduler};
    CalendarModel calendar{source, state, scheduler, scheduler};

    void SetUp() override {
        state.setCalendarAccess(true);
        CalendarWiring::wireMeetingPeeks(calendar, state);
        calendar.start();
    }
    // Adds an hour-long meeting with no colour, starting lead seconds after the virtual present.
    void addMeeting(double lead) {
        source.add(
            {"planning", "Planning", scheduler.now() + lead, scheduler.now() + lead + 3600, false, {}});
    }
};

TEST_F(CalendarWiringTest, MeetingPeekBeforeAndAtTheStartForEightSeconds) {
    addMeeting(6 * 60);
    // After 60 of the 360 seconds the lead is 300, five minutes; the peek lasts 8 seconds, so it
    // is still there at 7.9 and gone at 8.0.
    scheduler.advance(60);
    EXPECT_EQ(state.peek(), Peek::meeting("Planning", "In 5 min"));
    scheduler.advance(7.9);
    EXPECT_TRUE(state.peek().has_value());
    scheduler.advance(0.1);
    EXPECT_FALSE(state.peek().has_value());

    // 68 seconds have passed, so 291 more stop one second short of the start.
    scheduler.advance(360 - 68 - 1);
    EXPECT_FALSE(state.peek().has_value());
    scheduler.advance(1);
    EXPECT_EQ(state.peek(), Peek::meeting("Planning", "Now"));

    // Quiet mode lets meetings through. A meeting written in a minute and a half ahead is
    // announced as it arrives, once the "Now" before it has had its eight seconds.
    state.setQuiet(true);
    // The 100-second lead rounds to 2 minutes, but it waits until "Now" has had its 8 seconds.
    addMeeting(100);
    EXPECT_EQ(state.peek(), Peek::meeting("Planning", "Now"));
    scheduler.advance(8);
    EXPECT_EQ(state.peek(), Peek::meeting("Planning", "In 2 min"));
}

TEST_F(CalendarWiringTest, MeetingAlertsOffRaisesNothingButTheSettingIsReadEachTime) {
    state.setMeetingAlerts(false);
    // With alerts off, the check at a 180-second lead raises nothing; once they are on again, the
    // start 180 seconds later shows "Now".
    addMeeting(200);
    scheduler.advance(20);
    EXPECT_FALSE(state.peek().has_value());
    state.setMeetingAlerts(true);
    scheduler.advance(180);
    EXPECT_EQ(state.peek(), Peek::meeting("Planning", "Now"));
}

} // namespace
