#include "core/timer/TimerModel.h"

#include "platform/fake/ManualScheduler.h"

#include <vector>

#include <gtest/gtest.h>

namespace {

struct TimerModelTest : ::testing::Test {
    ManualScheduler scheduler;
    TimerModel timer{scheduler, scheduler};
    int finished = 0;
    std::vector<bool> steps;

    void SetUp() override {
        timer.onFinish = [this] { ++finished; };
        timer.onFocusStep = [this](bool breakBegins) { steps.push_back(breakBegins); };
    }
    QString label() const { return timer.focusLabel().value_or("none"); }
};

TEST_F(TimerModelTest, PlainCountdownRunsOutOnce) {
    timer.start(90);
    EXPECT_TRUE(timer.isRunning());
    EXPECT_DOUBLE_EQ(timer.total(), 90);
    EXPECT_DOUBLE_EQ(timer.remaining(scheduler.now() + 30), 60);
    scheduler.advance(89.9);
    EXPECT_EQ(finished, 0);
    scheduler.advance(0.1);
    EXPECT_EQ(finished, 1);
    EXPECT_FALSE(timer.isRunning());
    EXPECT_DOUBLE_EQ(timer.total(), 0);
    scheduler.advance(1000);
    EXPECT_EQ(finished, 1);
}

TEST_F(TimerModelTest, ZeroLengthEndsAfterTheSmallestInterval) {
    const Instant started = scheduler.now();
    timer.start(0);
    EXPECT_DOUBLE_EQ(*timer.end(), started);
    EXPECT_DOUBLE_EQ(timer.remaining(scheduler.now()), 0);
    scheduler.advance(0.04);
    EXPECT_EQ(finished, 0);
    scheduler.advance(0.01);
    EXPECT_EQ(finished, 1);
}

TEST_F(TimerModelTest, PauseResumeAndAdd) {
    timer.start(10);
    scheduler.advance(9.6);
    timer.pause();
    EXPECT_FALSE(timer.isRunning());
    EXPECT_NEAR(*timer.pausedLeft(), 0.4, 1e-6);
    EXPECT_EQ(TimerModel::clock(*timer.pausedLeft()), "0:01");
    scheduler.advance(100);
    EXPECT_EQ(finished, 0) << "nothing fires while paused";

    timer.add(60);
    EXPECT_NEAR(*timer.pausedLeft(), 60.4, 1e-6);
    EXPECT_DOUBLE_EQ(timer.total(), 70);
    EXPECT_EQ(scheduler.pendingCount(), 0u) << "nothing is scheduled until resume";

    timer.resume();
    EXPECT_FALSE(timer.pausedLeft().has_value());
    scheduler.advance(60.39);
    EXPECT_EQ(finished, 0);
    scheduler.advance(0.02);
    EXPECT_EQ(finished, 1);
}

TEST_F(TimerModelTest, PausingAfterTheEndPassedStoresZero) {
    ManualScheduler lateClock;
    TimerModel late(lateClock, scheduler); // fires only when `scheduler` advances
    late.start(1);
    lateClock.advance(5);
    late.pause();
    EXPECT_EQ(late.pausedLeft(), 0.0);
}

TEST_F(TimerModelTest, OperationsThatDoNotApplyChangeNothing) {
    timer.pause();
    timer.resume();
    timer.add(60);
    EXPECT_FALSE(timer.isRunning());
    EXPECT_FALSE(timer.pausedLeft().has_value());
    EXPECT_DOUBLE_EQ(timer.total(), 0);
}

TEST_F(TimerModelTest, FocusCycleWithLongBreaksEveryFourthRound) {
    timer.startFocus(1500);
    EXPECT_EQ(label(), "Focus, round 1");
    EXPECT_TRUE(steps.empty()) << "the first round reports no step";

    std::vector<double> lengths;
    for (int step = 0; step < 16; ++step) {
        scheduler.advance(timer.remaining(scheduler.now()));
        lengths.push_back(timer.total());
    }
    const std::vector<double> expected{300, 1500, 300, 1500, 300, 1500, 900, 1500,
                                       300, 1500, 300, 1500, 300, 1500, 900, 1500};
    EXPECT_EQ(lengths, expected);
    EXPECT_EQ(steps, std::vector<bool>({true, false, true, false, true, false, true, false, true, false, true,
                                        false, true, false, true, false}));
    EXPECT_EQ(label(), "Focus, round 9");
    EXPECT_EQ(finished, 0);
}

TEST_F(TimerModelTest, FocusLabelsAndLengtheningOneBreak) {
    timer.startFocus(1500);
    scheduler.advance(1500);
    EXPECT_EQ(label(), "Break, after round 1");
    EXPECT_DOUBLE_EQ(timer.total(), 300);
    for (int i = 0; i < 6; ++i)
        scheduler.advance(timer.remaining(scheduler.now()));
    EXPECT_EQ(label(), "Break, after round 4");
    timer.add(60);
    EXPECT_DOUBLE_EQ(timer.remaining(scheduler.now()), 960);
    scheduler.advance(960);
    EXPECT_EQ(label(), "Focus, round 5");
    EXPECT_DOUBLE_EQ(timer.total(), 1500) << "only the lengthened step is longer";
}

TEST_F(TimerModelTest, CancelAndRestartEndTheCycleSilently) {
    timer.startFocus(1500);
    scheduler.advance(1500);
    steps.clear();
    timer.cancel();
    EXPECT_FALSE(timer.focusLabel().has_value());
    scheduler.advance(10000);
    EXPECT_TRUE(steps.empty());
    EXPECT_EQ(finished, 0);

    timer.startFocus(1500);
    timer.start(60);
    EXPECT_FALSE(timer.focusRound().has_value());
    scheduler.advance(60);
    EXPECT_TRUE(steps.empty());
    EXPECT_EQ(finished, 1);
}

TEST(TimerClockTest, RoundsUp) {
    const struct {
        double seconds;
        const char* text;
    } cases[] = {
        {0, "0:00"},     {2.1, "0:03"},           {59, "0:59"},      {59.01, "1:00"},
        {1500, "25:00"}, {3599.2, "1:00:00"},     {3600, "1:00:00"}, {36000 + 61, "10:01:01"},
        {-5, "0:00"},    {1500.0000002, "25:00"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TimerModel::clock(c.seconds), c.text) << c.seconds;
}

} // namespace
