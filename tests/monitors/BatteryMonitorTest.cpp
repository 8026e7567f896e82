// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/monitors/BatteryMonitor.h"

#include "platform/fake/MonitorFakes.h"

#include <gtest/gtest.h>

namespace {

// With a maximum of 100 the percent equals the first value, and both flags false mean the machine
// runs on battery.
BatteryReading onBattery(double percent) {
    return {percent, 100, false, false};
}

// Both flags true: plugged in and charging.
BatteryReading charging(double percent) {
    return {percent, 100, true, true};
}

struct BatteryFixture : testing::Test {
    FakePowerSource source;
    BatteryMonitor battery{source};
    int plugChanges = 0;
    int lows = 0;

    // The first reading is set before `start`, so it is the reading taken at start. The callbacks
    // are counted from then on.
    void start(std::optional<BatteryReading> first) {
        source.reading = first;
        battery.onPlugChange = [this] { ++plugChanges; };
        battery.onLow = [this] { ++lows; };
        battery.start();
    }
};

TEST(BatteryPercent, RoundsHalfAwayFromZeroAndFallsBackToTheCurrentValue) {
    struct Case {
        double current;
        double maximum;
        int percent;
    };
    // 4123 / 5000 = 82.46, which gives 82. A value of 79.5 rounds away from zero to 80. A maximum
    // of 0 returns the current value, and 105 is not clamped.
    const Case cases[] = {
        {4123, 5000, 82},                           // 82.46
        {79.5, 100, 80},  {42, 100, 42}, {7, 0, 7}, // no usable maximum: the current value as it is
        {105, 100, 105},                            // not clamped
    };
    for (const Case& c : cases)
        EXPECT_EQ(BatteryMonitor::percentOf(c.current, c.maximum), c.percent)
            << c.current << " of " << c.maximum;
}

TEST_F(BatteryFixture, AMachineWithoutABatteryShowsNoneAndNeverCallsBack) {
    start(std::nullopt);
    EXPECT_TRUE(battery.started());
    source.set(std::nullopt);
    EXPECT_FALSE(battery.hasBattery());
    // With no battery the monitor reports 100 percent.
    EXPECT_EQ(battery.percent(), 100);
    EXPECT_EQ(plugChanges + lows, 0);
}

TEST_F(BatteryFixture, TheFirstReadingIsSilentEvenWhenLow) {
    start(onBattery(15));
    EXPECT_TRUE(battery.hasBattery());
    EXPECT_EQ(battery.percent(), 15);
    // Thresholds are 20 and 10. A first reading of 15 marks 20 as already warned, without a
    // callback.
    EXPECT_EQ(battery.warnedAt(), 20);
    EXPECT_EQ(lows, 0);

    // 12 is still above the unwarned 10 % threshold, so there is no warning. 10 reaches it, and 4
    // has no threshold left to cross.
    source.set(onBattery(12));
    EXPECT_EQ(lows, 0);
    source.set(onBattery(10));
    EXPECT_EQ(lows, 1);
    EXPECT_EQ(battery.warnedAt(), 10);
    source.set(onBattery(4));
    EXPECT_EQ(lows, 1);
}

TEST_F(BatteryFixture, AFallPastBothThresholdsGivesOneWarning) {
    start(onBattery(25));
    source.set(onBattery(9));
    EXPECT_EQ(lows, 1);
    EXPECT_EQ(battery.warnedAt(), 10);
    source.set(onBattery(15)); // a reading that goes up again does not re-arm the 20 % warning
    source.set(onBattery(8));
    EXPECT_EQ(lows, 1);
}

// Starting at 8 marks 10 as warned without a callback. Plugging in clears that mark, so unplugging
// at 8 later warns once.
TEST_F(BatteryFixture, MainsPowerRearmsTheWarnings) {
    start(onBattery(8));
    EXPECT_EQ(battery.warnedAt(), 10);

    source.set(charging(8));
    EXPECT_EQ(plugChanges, 1);
    EXPECT_TRUE(battery.pluggedIn());
    EXPECT_TRUE(battery.charging());
    EXPECT_EQ(battery.warnedAt(), BatteryMonitor::noWarning);

    source.set(onBattery(8));
    EXPECT_EQ(plugChanges, 2);
    EXPECT_EQ(lows, 1);
}

TEST_F(BatteryFixture, APercentageChangeAloneIsNoPlugChange) {
    start(onBattery(60));
    source.set(onBattery(59));
    source.set(onBattery(59));
    EXPECT_EQ(battery.percent(), 59);
    EXPECT_EQ(plugChanges, 0);
}

// A failed reading after a good one keeps the last values. Contrast this with the no-battery case,
// where there is no reading from the start.
TEST_F(BatteryFixture, AReadingThatFailsKeepsTheLastValues) {
    start(charging(70));
    source.set(std::nullopt);
    EXPECT_TRUE(battery.hasBattery());
    EXPECT_EQ(battery.percent(), 70);
    EXPECT_TRUE(battery.pluggedIn());
    EXPECT_EQ(plugChanges, 0);
}

} // namespace
