/*
 * Checks what AppDelegate::wireTimer connects between the timer model, the sound player and the
 * notch peek. Each case drives time with advance() and reads the recorded sounds and the current
 * peek. A finished timer plays Glass and shows a timer-done peek for six seconds, and still shows
 * the peek when timer sounds are off. The last test covers aboutVersion on its own.
 */
#include "app/AppDelegate.h"
#include "core/Models.h"
#include "platform/fake/ManualScheduler.h"
#include "platform/fake/MemorySettingsStore.h"
#include "platform/fake/RecordingSoundPlayer.h"

#include <gtest/gtest.h>

namespace {

struct LaunchWiringTest : ::testing::Test {
    ManualScheduler scheduler;
    MemorySettingsStore settings;
    RecordingSoundPlayer sounds;
    std::unique_ptr<Models> models;

    // Each test builds fresh models. The one ManualScheduler goes in twice, as the clock and as
    // the scheduler, so advance() both moves time and runs whatever falls due.
    void SetUp() override {
        ModelServices services{scheduler, scheduler, settings};
        models = std::make_unique<Models>(services);
        AppDelegate::wireTimer(*models, sounds);
    }
};

TEST_F(LaunchWiringTest, FinishedTimerPlaysGlassAndPeeks) {
    models->timer.start(60);
    scheduler.advance(60);
    EXPECT_EQ(sounds.played, std::vector<SystemSound>{SystemSound::Glass});
    EXPECT_EQ(models->state.peek(), Peek::timerDone());
    // The peek lasts exactly six seconds: at 5.9 it is still shown, and the last 0.1 removes it.
    scheduler.advance(5.9);
    EXPECT_TRUE(models->state.peek().has_value());
    scheduler.advance(0.1);
    EXPECT_FALSE(models->state.peek().has_value());
}

TEST_F(LaunchWiringTest, TimerSoundOffStillPeeks) {
    models->state.setTimerSound(false);
    models->timer.start(1);
    scheduler.advance(1);
    EXPECT_TRUE(sounds.played.empty());
    EXPECT_EQ(models->state.peek(), Peek::timerDone());
}

TEST_F(LaunchWiringTest, FocusStepsPlayGlassForBreaksAndHeroForWork) {
    models->state.setQuiet(true); // focus peeks show even when quiet
    models->timer.startFocus(1500);
    scheduler.advance(1500);
    // The 1500-second step ends with Glass; the next one ends 300 seconds later with Hero.
    EXPECT_EQ(models->state.peek(), Peek::focus(true));
    scheduler.advance(300);
    EXPECT_EQ(models->state.peek(), Peek::focus(false));
    EXPECT_EQ(sounds.played, (std::vector<SystemSound>{SystemSound::Glass, SystemSound::Hero}));
}

// A default BundleInfo has no short version, so the About text falls back to 1. A set short
// version is used as it is.
TEST(AboutVersionTest, FallsBackToOne) {
    BundleInfo bundle;
    EXPECT_EQ(AppDelegate::aboutVersion(bundle), "1");
    bundle.shortVersion = "2.4";
    EXPECT_EQ(AppDelegate::aboutVersion(bundle), "2.4");
}

} // namespace
