// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/timer/TimerModel.h"

#include "platform/fake/ManualScheduler.h"

#include <vector>

#include <gtest/gtest.h>

namespace {

// Using one ManualScheduler as both the clock and the scheduler ties the model's "now" to the
// virtual time at which its tasks fire. `finished` counts onFinish calls, and `steps` records each
// onFocusStep argument in order.
struct TimerModelTest : ::testing::Test {
    ManualScheduler scheduler;
    TimerModel timer{scheduler, scheduler};
    int finished = 0;
    std::vector<bool> steps;

    void SetUp() override {
        timer.onFinish = [this] { ++finished; };
        timer.onFocusStep = [this](bool breakBegins) { steps.push_back(breakBegins); };
    }
    // Maps an absent focus label to "none" so a comparison still reads as a string outside a focus
    // cycle.
    QString label() const { return timer.focusLabel().value_or("none"); }
};

// start(90) reports total 90, and 60 left at now+30. onFinish fires only when the full 90 s have
// passed (89.9 is not enough, 0.1 more is). Afterwards total drops to 0, and a further 1000 s does
// not fire it again.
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

// start(0) sets the end to the start instant, so remaining is already 0. onFinish still waits for
// virtual time: it has not fired after 0.04 s, and it has fired by 0.05 s.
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

// Pausing at 9.6 of 10 s leaves 0.4 s, which clock() rounds up to "0:01". While paused, add(60)
// grows both pausedLeft (60.4) and total (10 + 60 = 70) and schedules nothing. Resume then waits
// the 60.4 s, firing between 60.39 and 60.41.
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

// The model reads lateClock but waits on `scheduler`, so moving lateClock 5 s past a 1 s end fires
// nothing. pause() then sees an end already gone by and stores 0 rather than the -4 s that simple
// subtraction would give.
TEST_F(TimerModelTest, PausingAfterTheEndPassedStoresZero) {
    ManualScheduler lateClock;
    TimerModel late(lateClock, scheduler); // fires only when `scheduler` advances
    late.start(1);
    lateClock.advance(5);
    late.pause();
    EXPECT_EQ(late.pausedLeft(), 0.0);
}

// With nothing started, pause, resume and add leave the model stopped, unpaused and at total 0.
TEST_F(TimerModelTest, OperationsThatDoNotApplyChangeNothing) {
    timer.pause();
    timer.resume();
    timer.add(60);
    EXPECT_FALSE(timer.isRunning());
    EXPECT_FALSE(timer.pausedLeft().has_value());
    EXPECT_DOUBLE_EQ(timer.total(), 0);
}

// Each loop pass runs the current step out by advancing exactly its remaining time, then reads the
// new step's total. Breaks are 300 s and focus rounds 1500 s, and every fourth break is 900 s.
// `steps` alternates true (a break begins) and false, and onFinish never fires inside a cycle.
TEST_F(TimerModelTest, FocusCycleWithLongBreaksEveryFourthRound) {
    timer.startFocus(1500);
    EXPECT_EQ(label(), "Focus, round 1");
    EXPECT_TRUE(steps.empty()) << "the first round reports no step";

    std::vector<double> lengths;
    // Sixteen steps are eight rounds of focus plus break, which is why the label afterwards reads
    // round 9.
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

// After round 1 the break is 300 s. Six more steps (focus 2, break 2, focus 3, break 3, focus 4,
// break 4) reach the 900 s break, which add(60) lengthens to 960. The next focus is back at 1500,
// so the extra time does not carry over.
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

// cancel() drops the label and anything scheduled, so 10000 s of virtual time bring no step and no
// finish. startFocus followed by start(60) replaces the cycle with a plain countdown: there is no
// round, no step is reported, and onFinish fires once.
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

// Qt's timers run on the monotonic clock, which drifts from the wall clock and
// stands still during a suspend: here the wall clock reads the timers' virtual
// time plus an offset that a test moves.
struct WallClock final : Clock {
    // Holds a reference, so the ManualScheduler must outlive it. Moving `offset` shifts the wall
    // clock without running any timer.
    explicit WallClock(const ManualScheduler& timers) : timers(timers) {}
    Instant now() const override { return timers.now() + offset; }

    const ManualScheduler& timers;
    double offset = 0;
};

// Notes how long each wait the model asks for is.
struct RecordingScheduler final : Scheduler {
    // Forwards everything to `inner`. Only one-shot waits from after() are recorded; every()
    // passes through unrecorded.
    explicit RecordingScheduler(ManualScheduler& inner) : inner(inner) {}
    TaskHandle after(double seconds, std::function<void()> task) override {
        waits.push_back(seconds);
        return inner.after(seconds, std::move(task));
    }
    TaskHandle every(double seconds, std::function<void()> task) override {
        return inner.every(seconds, std::move(task));
    }

    ManualScheduler& inner;
    std::vector<double> waits;
};

// The model reads the wall clock but waits through `recording`, which runs on `timers`.
// `finishedAt` keeps the wall time of each onFinish.
struct TimerAgainstWallClockTest : ::testing::Test {
    ManualScheduler timers;
    WallClock wall{timers};
    RecordingScheduler recording{timers};
    TimerModel timer{wall, recording};
    std::vector<Instant> finishedAt;
    std::vector<bool> steps;

    void SetUp() override {
        timer.onFinish = [this] { finishedAt.push_back(wall.now()); };
        timer.onFocusStep = [this](bool breakBegins) { steps.push_back(breakBegins); };
    }
    // Only the wall clock moves, so a task that falls due during the "suspend" runs only when
    // `timers` is advanced or runDueTasks is called.
    void sleep(double seconds) { wall.offset += seconds; }
};

// Halfway through a 600 s wait the wall clock is skewed by `drift`. For "timers late" (0.4), the
// wall reads 599.4 s after 599 s of timer time, leaving 0.6 s. For "timers early" (-0.5), it reads
// 598.5 s, leaving 1.5 s. In every case the finish must land at the wall-clock end, neither 0.01 s
// before nor after.
TEST_F(TimerAgainstWallClockTest, EndsWhenTheWallClockSaysSoThoughTheTimersDrift) {
    const struct {
        const char* name;
        double drift; // wall clock minus timers by the end of the long wait
    } cases[] = {
        {"timers late", 0.4},
        {"timers early", -0.5},
        {"in step", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        finishedAt.clear();
        // Taken just before start(600) with no time passing in between, so this is exactly the end
        // the model should keep by the wall clock.
        const Instant end = wall.now() + 600;
        timer.start(600);
        timers.advance(300);
        wall.offset += c.drift;
        timers.advance(299);
        EXPECT_TRUE(finishedAt.empty());
        // Measured on the wall clock after the drift. This is what the model must still wait, not
        // the 1 s of timer time that is nominally left.
        const double left = end - wall.now();
        timers.advance(left - 0.01);
        EXPECT_TRUE(finishedAt.empty());
        timers.advance(0.01);
        ASSERT_EQ(finishedAt.size(), 1u);
        EXPECT_NEAR(finishedAt[0], end, 1e-6);
    }
}

TEST_F(TimerAgainstWallClockTest, TheEndIsAwaitedWithAShortTimer) {
    // The application's scheduler gives waits under 20 s a precise timer, and
    // may batch longer ones and end them half a second late.
    for (const double length : {3600.0, 20.0, 1.5, 0.5}) {
        SCOPED_TRACE(length);
        recording.waits.clear();
        finishedAt.clear();
        const Instant end = wall.now() + length;
        // Each length must finish exactly at its wall-clock end, from an hour down to half a
        // second.
        timer.start(length);
        timers.advance(length);
        ASSERT_EQ(finishedAt.size(), 1u);
        EXPECT_NEAR(finishedAt[0], end, 1e-6);
        // Only the last recorded wait is checked, because a long step may first wait in longer
        // pieces before the final one.
        EXPECT_LE(recording.waits.back(), TimerModel::finalStretch) << "the wait that ends the step";
    }
}

// First part: 100 s of timer time and a 200 s sleep leave 300 s by the wall clock, so after
// recheck the finish comes after 299.99 + 0.01 s. Second part: a 3600 s sleep passes the whole 600
// s step. recheck plus runDueTasks then fires onFinish once, at the waking instant, and stops the
// model, so no second finish follows.
TEST_F(TimerAgainstWallClockTest, WakingUpEndsWhatRanOutDuringTheSuspendAndKeepsTheRest) {
    const Instant firstEnd = wall.now() + 600;
    timer.start(600);
    timers.advance(100);
    sleep(200);
    timer.recheck();
    timers.advance(299.99);
    EXPECT_TRUE(finishedAt.empty());
    timers.advance(0.01);
    ASSERT_EQ(finishedAt.size(), 1u);
    EXPECT_NEAR(finishedAt[0], firstEnd, 1e-6) << "600 s after it started by the wall clock";

    finishedAt.clear();
    timer.start(600);
    sleep(3600);
    const Instant woke = wall.now();
    timer.recheck();
    // The finish time is expected to equal `woke` with the offset unchanged, which shows it fires
    // without any timer time passing.
    timers.runDueTasks();
    ASSERT_EQ(finishedAt.size(), 1u);
    EXPECT_DOUBLE_EQ(finishedAt[0], woke) << "at once on waking, not 600 s of timer time later";
    EXPECT_FALSE(timer.isRunning());

    timers.advance(10000);
    EXPECT_EQ(finishedAt.size(), 1u);
}

// A 7200 s sleep during the first 1500 s focus round moves the cycle on by one step only. The
// break starts at waking with its full 300 s, rather than the sleep being spent across several
// steps. A paused break keeps its 300 s through another sleep. After cancel, recheck leaves
// nothing pending.
TEST_F(TimerAgainstWallClockTest, WakingUpMovesAFocusCycleOnByOneStep) {
    timer.startFocus(1500);
    sleep(7200);
    timer.recheck();
    timers.runDueTasks();
    EXPECT_EQ(steps, std::vector<bool>{true});
    EXPECT_EQ(timer.focusLabel(), "Break, after round 1");
    EXPECT_DOUBLE_EQ(timer.remaining(wall.now()), 300) << "the break starts on waking";

    steps.clear();
    timer.pause();
    sleep(7200);
    timer.recheck();
    timers.runDueTasks();
    EXPECT_TRUE(steps.empty()) << "a paused step is not running out";
    EXPECT_DOUBLE_EQ(*timer.pausedLeft(), 300);

    timer.cancel();
    timer.recheck();
    EXPECT_FALSE(timers.hasPending());
}

// clock() rounds up to whole seconds: 2.1 gives "0:03", 59.01 gives "1:00", and 3599.2 gives
// "1:00:00". The hours field appears from 3600 on. Negatives show "0:00". 1500.0000002 stays
// "25:00", so a tiny excess over a whole second does not round up.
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
