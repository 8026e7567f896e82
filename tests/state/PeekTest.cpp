// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/state/NotchState.h"
#include "platform/fake/ManualScheduler.h"
#include "platform/fake/MemorySettingsStore.h"

#include <gtest/gtest.h>

namespace {

// The state is built once per test from the fixture's store and scheduler. Advancing the scheduler
// is what fires the peek expiry timers.
struct PeekTest : ::testing::Test {
    MemorySettingsStore store;
    ManualScheduler scheduler;
    NotchState state{store, scheduler};
};

// Peeks are equal only when kind and payload both match. A device and a download with the same
// text differ, and so do volumes that differ in level or in the flag.
TEST_F(PeekTest, EqualityComparesKindAndPayload) {
    EXPECT_EQ(Peek::volume(0.5f, false), Peek::volume(0.5f, false));
    EXPECT_NE(Peek::volume(0.5f, false), Peek::volume(0.5f, true));
    EXPECT_NE(Peek::volume(0.5f, false), Peek::volume(0.6f, false));
    EXPECT_NE(Peek::device("A"), Peek::download("A"));
    EXPECT_NE(Peek::meeting("Stand-up", "Now"), Peek::meeting("Stand-up", "In 5 min"));
    EXPECT_EQ(Peek::track(), Peek::track());
}

// Each showPeek starts its own full duration. The second volume peek, shown at t=1.0 for 1.6 s,
// lasts until t=2.6. It is still there at t=2.5 and gone after 0.1 s more, even though the first
// peek's expiry at t=1.6 has passed.
TEST_F(PeekTest, ALaterPeekReplacesAndGetsItsFullTime) {
    state.showPeek(Peek::volume(0.2f, false), 1.6);
    scheduler.advance(1.0);
    state.showPeek(Peek::volume(0.3f, false), 1.6);
    EXPECT_EQ(state.peek(), Peek::volume(0.3f, false));
    scheduler.advance(1.5);
    EXPECT_TRUE(state.peek().has_value()) << "the first peek's expiry must not end the second";
    scheduler.advance(0.1);
    EXPECT_FALSE(state.peek().has_value());
}

// The device peek, shown at t=0.5 for 3 s, lasts until t=3.5. That is well past the replaced
// volume peek's end at t=1.6.
TEST_F(PeekTest, ShorterEarlierPeekDoesNotCutALongerOne) {
    state.showPeek(Peek::volume(0.2f, false), 1.6);
    scheduler.advance(0.5);
    state.showPeek(Peek::device("Headphones"), 3);
    scheduler.advance(2.9);
    EXPECT_EQ(state.peek(), Peek::device("Headphones"));
    scheduler.advance(0.1);
    EXPECT_FALSE(state.peek().has_value());
}

// With quiet on, track, volume, battery, caps-lock, device and download peeks are refused, and
// peekToken stays at 0. Low battery, meeting, focus, update, timer-done and keys-back peeks still
// show. The payload index is printed to tell which row failed.
TEST_F(PeekTest, QuietDropsAllButExemptPeeks) {
    state.setQuiet(true);
    const Peek dropped[] = {Peek::track(),        Peek::volume(0.1f, false), Peek::battery(50, true),
                            Peek::capsLock(true), Peek::device("X"),         Peek::download("a.zip")};
    for (const Peek& peek : dropped) {
        state.showPeek(peek, 3);
        EXPECT_FALSE(state.peek().has_value()) << peek.payload.index();
    }
    EXPECT_EQ(state.peekToken(), 0) << "a refused peek leaves the token alone";
    const Peek shown[] = {Peek::lowBattery(10), Peek::meeting("A", "Now"), Peek::focus(true),
                          Peek::updated("2"),   Peek::timerDone(),         Peek::keysBack()};
    for (const Peek& peek : shown) {
        state.showPeek(peek, 3);
        EXPECT_EQ(state.peek(), peek);
    }
}

// Opening clears a showing peek. A peek requested while open is dropped, not queued, so nothing
// appears after closing and advancing past its 6 s.
TEST_F(PeekTest, OpenNotchDropsPeeksAndOpeningClearsOne) {
    state.showPeek(Peek::track(), 3);
    state.open();
    EXPECT_FALSE(state.peek().has_value());
    state.showPeek(Peek::timerDone(), 6);
    state.close();
    EXPECT_FALSE(state.peek().has_value()) << "a peek raised while open is lost";
    scheduler.advance(10);
    EXPECT_FALSE(state.peek().has_value());
}

// Each row builds its own store, scheduler and state, so a peek or size cannot leak between rows.
// In these rows, row peeks size to 320x66 and a lyric to 380x62. Both widen to the notch width
// plus 92 once that is larger: 300+92 = 392. Single-line content (volume, music, timer, or a lyric
// hidden by the lock) gives 185+92 = 277 at notch height, with ear 6. Nothing live keeps the bare
// notch with ear 0.
TEST_F(PeekTest, ClosedSizeAndEar) {
    const Live none;
    const Live musicOnly{.music = true};
    const Live lyric{.music = true, .lyric = true};
    const Live timer{.timer = true};
    const Live lockedLyric{.music = true, .lyric = true, .locked = true};
    const struct {
        const char* name;
        double notchWidth;
        std::optional<Peek> peek;
        Live live;
        bool showMusic;
        QSizeF size;
        double ear;
    } cases[] = {
        {"bare", 185, std::nullopt, none, true, {185, 32}, 0},
        {"track peek", 185, Peek::track(), none, true, {320, 66}, 6},
        {"volume peek", 185, Peek::volume(1, false), none, true, {277, 32}, 6},
        {"synced lyric", 185, std::nullopt, lyric, true, {380, 62}, 6},
        {"music with showMusic off", 185, std::nullopt, musicOnly, false, {185, 32}, 0},
        {"music", 185, std::nullopt, musicOnly, true, {277, 32}, 6},
        {"running timer", 185, std::nullopt, timer, true, {277, 32}, 6},
        {"locked hides the lyric row", 185, std::nullopt, lockedLyric, true, {277, 32}, 6},
        {"200 wide, row peek", 200, Peek::track(), none, true, {320, 66}, 6},
        {"200 wide, lyric", 200, std::nullopt, lyric, true, {380, 62}, 6},
        {"300 wide, row peek", 300, Peek::keysBack(), none, true, {392, 66}, 6},
        {"300 wide, lyric", 300, std::nullopt, lyric, true, {392, 62}, 6},
    };
    for (const auto& c : cases) {
        MemorySettingsStore caseStore;
        ManualScheduler caseScheduler;
        NotchState caseState(caseStore, caseScheduler);
        caseState.setNotchSize({c.notchWidth, 32});
        caseState.setShowMusic(c.showMusic);
        if (c.peek)
            caseState.showPeek(*c.peek, 5);
        EXPECT_EQ(caseState.closedSize(c.live), c.size) << c.name;
        EXPECT_EQ(caseState.ear(c.live), c.ear) << c.name;
    }
    // Once open, the ear is 14 even with nothing live.
    state.open();
    EXPECT_EQ(state.ear(none), 14);
}

} // namespace
