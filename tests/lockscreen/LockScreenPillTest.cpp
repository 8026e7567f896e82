// SPDX-License-Identifier: GPL-3.0-or-later
// When the pill shows, on fakes: the lock state, the setting and the screen.
#include "core/lockscreen/LockScreenPill.h"

#include "core/state/NotchState.h"
#include "platform/fake/KeyboardLockFakes.h"
#include "platform/fake/ManualScheduler.h"
#include "platform/fake/MemorySettingsStore.h"

#include <gtest/gtest.h>

namespace {

// A window that records its last frame and whether it is shown, in place of a real one.
struct RecordedWindow final : LockPillWindow {
    void showAt(const QRectF& frame) override {
        shown = true;
        at = frame;
    }
    void hidePill() override { shown = false; }
    bool shown = false;
    QRectF at;
};

struct LockScreenPillTest : testing::Test {
    ManualScheduler scheduler;
    MemorySettingsStore settings;
    NotchState state{settings, scheduler};
    FakeSessionEvents session;
    std::optional<QRectF> screen = QRectF(100, 0, 1920, 1000);
    int made = 0;
    RecordedWindow* window = nullptr;
    // The factory counts the windows it makes and keeps a plain pointer to the last one; the pill
    // owns the window itself.
    LockScreenPill pill{state, session, [this] { return screen; },
                        [this] {
                            ++made;
                            auto recorded = std::make_unique<RecordedWindow>();
                            window = recorded.get();
                            return recorded;
                        }};

    void SetUp() override { pill.start(); }
    // Drives the fake session as if the screen locked or unlocked.
    void lock(bool locked) { session.onLockChange(locked); }
};

TEST_F(LockScreenPillTest, ShowsWhileLockedUnderTheClockAndReusesItsWindow) {
    EXPECT_FALSE(pill.isLocked()) << "unlocked at launch, whatever the screen shows";
    EXPECT_EQ(made, 0) << "no window before the first lock";
    lock(true);
    ASSERT_TRUE(window);
    EXPECT_TRUE(window->shown);
    EXPECT_TRUE(pill.isLocked());
    // Centred across the screen, its top 38 % of the way down.
    EXPECT_EQ(window->at, QRectF(100 + 960 - 230, 380, 460, 150));
    lock(false);
    EXPECT_FALSE(window->shown);
    lock(true);
    // A repeated lock keeps the window shown and does not make a second window.
    lock(true);
    EXPECT_TRUE(window->shown);
    EXPECT_EQ(made, 1);
}

TEST_F(LockScreenPillTest, TheSettingHidesAndShowsItAtOnceWhileLocked) {
    state.setLockScreenMusic(false);
    lock(true);
    EXPECT_EQ(made, 0) << "off: nothing is made";
    // Turning the setting on while locked makes the window at once.
    state.setLockScreenMusic(true);
    ASSERT_TRUE(window);
    EXPECT_TRUE(window->shown);
    state.setLockScreenMusic(false);
    EXPECT_FALSE(window->shown);
    lock(false);
    state.setLockScreenMusic(true);
    // The setting alone shows nothing; only a lock does.
    EXPECT_FALSE(window->shown) << "turning it on while unlocked shows nothing";
}

TEST_F(LockScreenPillTest, WithoutAScreenNothingShows) {
    screen.reset();
    lock(true);
    EXPECT_EQ(made, 0);
    // With no screen the pill still tracks the lock but makes no window and shows nothing.
    EXPECT_FALSE(pill.isShown());
    EXPECT_TRUE(pill.isLocked());
}

} // namespace
