// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/monitors/SystemStats.h"

#include "platform/fake/ManualScheduler.h"
#include "platform/fake/MonitorFakes.h"

#include <gtest/gtest.h>

namespace {

// The ManualScheduler is passed twice, so only advance() moves time and fires samples;
// FakeSystemCounters returns whatever the test last assigned.
struct StatsFixture : testing::Test {
    ManualScheduler time;
    FakeSystemCounters counters;
    SystemStats stats{counters, time, time};

    // Baseline for every test: 1000 busy of 4000 total ticks, 1e6 bytes down and 2e5 up.
    void SetUp() override {
        counters.ticks = ProcessorTicks{1000, 4000};
        counters.net = NetworkBytes{1e6, 2e5};
    }
};

// The second sample gives a busy delta of 30 over a total delta of 120, so 0.25. Down is 3000
// bytes over 1.5 s = 2000 B/s and up is 1500 / 1.5 = 1000 B/s; before that sample every rate reads
// 0 and the history is empty.
TEST_F(StatsFixture, TheFirstSampleSetsNoRatesAndTheSecondDoes) {
    stats.start();
    EXPECT_TRUE(stats.isSampling());
    EXPECT_EQ(stats.cpu(), 0);
    EXPECT_TRUE(stats.cpuHistory().empty());
    EXPECT_EQ(stats.down(), 0);

    counters.ticks = ProcessorTicks{1030, 4120};
    counters.net = NetworkBytes{1e6 + 3000, 2e5 + 1500};
    time.advance(1.5);
    EXPECT_DOUBLE_EQ(stats.cpu(), 0.25);
    EXPECT_EQ(stats.cpuHistory(), std::vector<double>{0.25});
    EXPECT_DOUBLE_EQ(stats.down(), 2000);
    EXPECT_DOUBLE_EQ(stats.up(), 1000);
}

// With an equal total no ratio is published, which avoids a division by zero. A busy count that
// falls by 100 while the total grows by 100 gives 0, not −1.
TEST_F(StatsFixture, ASampleWithoutNewTicksPublishesNothing) {
    stats.start();
    time.advance(1.5); // same counters: total did not grow
    EXPECT_TRUE(stats.cpuHistory().empty());
    counters.ticks = ProcessorTicks{900, 4100}; // busy went back: clamped, not negative
    time.advance(1.5);
    EXPECT_EQ(stats.cpuHistory(), std::vector<double>{0});
}

// Each of the 45 intervals has a new positive total delta, so each would publish, but the history
// holds no more than 40 values.
TEST_F(StatsFixture, TheHistoryKeepsTheLastForty) {
    stats.start();
    for (int i = 1; i <= 45; ++i) {
        counters.ticks = ProcessorTicks{1000 + i * 10.0, 4000 + i * 100.0};
        time.advance(1.5);
    }
    EXPECT_EQ(stats.cpuHistory().size(), 40U);
}

// stop() leaves no pending timer. After the restart the counters jump far ahead, yet cpu, history
// and down keep their pre-stop values because the first sample only resets the baseline. A second
// start() must not add a second timer.
TEST_F(StatsFixture, StoppingEndsSamplingAndARestartNeverBridgesTheGap) {
    stats.start();
    counters.ticks = ProcessorTicks{1030, 4120};
    counters.net = NetworkBytes{1e6 + 3000, 2e5};
    time.advance(1.5);
    stats.stop();
    EXPECT_FALSE(stats.isSampling());
    EXPECT_FALSE(time.hasPending());

    // Much later, with counters far ahead: the restart's first sample only takes a baseline.
    time.advance(600);
    counters.ticks = ProcessorTicks{90000, 100000};
    counters.net = NetworkBytes{5e9, 5e9};
    stats.start();
    EXPECT_DOUBLE_EQ(stats.cpu(), 0.25);
    EXPECT_EQ(stats.cpuHistory().size(), 1U);
    EXPECT_DOUBLE_EQ(stats.down(), 2000);
    stats.start(); // already sampling: nothing changes
    EXPECT_EQ(time.pendingCount(), 1U);
}

// Memory uses binary units: 12 and 16 × 2^30 bytes give 12 and 16 GB, and a usage fraction of
// 0.75. Disk uses decimal units: 500107862016 / 1e9 ≈ 500.1 GB total and 120e9 → 120 GB free.
TEST_F(StatsFixture, MemoryAndDiskInTheirUnits) {
    counters.memoryBytes = MemoryBytes{12.0 * (1 << 30), 16.0 * (1 << 30)};
    counters.diskBytes = DiskBytes{120e9, 500107862016.0};
    stats.start();
    EXPECT_DOUBLE_EQ(stats.memoryTotalGB(), 16.0);
    EXPECT_DOUBLE_EQ(stats.memoryUsedGB(), 12.0);
    EXPECT_DOUBLE_EQ(stats.memory(), 0.75);
    EXPECT_NEAR(stats.diskTotalGB(), 500.1, 0.01);
    EXPECT_DOUBLE_EQ(stats.diskFreeGB(), 120);

    // Failed reads keep the figures.
    counters.memoryBytes.reset();
    counters.diskBytes = std::nullopt;
    time.advance(1.5);
    EXPECT_DOUBLE_EQ(stats.memoryTotalGB(), 16.0);
    EXPECT_NEAR(stats.diskTotalGB(), 500.1, 0.01);
}

// Trace: 1500 B / 1.5 s = 1000. A drop to 100 skips the interval and keeps 1000. An unreadable
// list followed by 4e9 takes a fresh baseline rather than one huge interval. Only the next +3000 B
// / 1.5 s gives 2000.
TEST_F(StatsFixture, ACounterThatGoesBackOrAnUnreadableListSkipsTheInterval) {
    stats.start();
    counters.net = NetworkBytes{1e6 + 1500, 2e5 + 1500};
    time.advance(1.5);
    EXPECT_DOUBLE_EQ(stats.down(), 1000);

    counters.net = NetworkBytes{100, 100}; // a wrapped 32-bit counter
    time.advance(1.5);
    EXPECT_DOUBLE_EQ(stats.down(), 1000);

    counters.net.reset(); // the interface list cannot be read
    time.advance(1.5);
    counters.net = NetworkBytes{4e9, 4e9};
    time.advance(1.5);
    EXPECT_DOUBLE_EQ(stats.down(), 1000) << "all traffic since boot must not show as one interval";
    counters.net = NetworkBytes{4e9 + 3000, 4e9};
    time.advance(1.5);
    EXPECT_DOUBLE_EQ(stats.down(), 2000);
}

// Below 1e6 B/s the figure is shown in whole KB, so 999999 rounds to "1000 KB/s"; 1.5e6 shows as
// "1.5 MB/s".
TEST(StatsSpeed, KilobytesBelowAMillionThenMegabytes) {
    EXPECT_EQ(SystemStats::speed(0), QStringLiteral("0 KB/s"));
    EXPECT_EQ(SystemStats::speed(999999), QStringLiteral("1000 KB/s"));
    EXPECT_EQ(SystemStats::speed(1500000), QStringLiteral("1.5 MB/s"));
}

} // namespace
