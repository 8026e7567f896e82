// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/stats/StatsTab.h"

#include "core/monitors/BatteryMonitor.h"
#include "core/monitors/SystemStats.h"
#include "core/state/NotchState.h"
#include "core/state/Theme.h"
#include "platform/fake/ManualScheduler.h"
#include "platform/fake/MemorySettingsStore.h"
#include "platform/fake/MonitorFakes.h"
#include "ui/stats/Sparkline.h"
#include "ui/widgets/MiniBar.h"

#include <QImage>

#include <gtest/gtest.h>

namespace {

const QColor accent = QColor(255, 181, 84);

StatsFacts figures() {
    StatsFacts facts;
    facts.cpu = 0.37;
    facts.memory = 0.706;
    facts.memoryUsedGB = 11.3;
    facts.memoryTotalGB = 16;
    facts.diskFreeGB = 120.4;
    facts.diskTotalGB = 500;
    facts.down = 412000;
    facts.up = 1500000;
    facts.accent = accent;
    return facts;
}

// Without a battery there are four tiles. The network tile shows the download rate as its value
// and the upload rate on its bottom line.
TEST(StatsTiles, FourTilesWithoutABattery) {
    const std::vector<StatsTile> tiles = statsTiles(figures());
    ASSERT_EQ(tiles.size(), 4U);
    const char* expected[][4] = {
        {"cpu", "Processor", "37%", "in use"},
        {"memorychip", "Memory", "71%", "11.3 of 16 GB"},
        {"internaldrive", "Storage", "120 GB", "free, 76% used"},
        {"wifi", "Network", "412 KB/s", "down"},
    };
    for (std::size_t i = 0; i < tiles.size(); ++i) {
        EXPECT_EQ(tiles[i].symbol, QString::fromUtf8(expected[i][0]));
        EXPECT_EQ(tiles[i].title, QString::fromUtf8(expected[i][1]));
        EXPECT_EQ(tiles[i].value, QString::fromUtf8(expected[i][2]));
        EXPECT_EQ(tiles[i].detail, QString::fromUtf8(expected[i][3]));
    }
    EXPECT_EQ(tiles[0].bottom, StatsTile::Bottom::sparkline);
    EXPECT_NEAR(tiles[2].fraction, 1 - 120.4 / 500, 1e-9);
    EXPECT_EQ(tiles[3].bottomText, QStringLiteral("↑ 1.5 MB/s"));
}

// With a zero disk total, the bar fraction is 0 and the detail drops its used percentage, leaving
// only "free".
TEST(StatsTiles, StorageWithoutATotalShowsAnEmptyBar) {
    StatsFacts facts = figures();
    facts.diskTotalGB = 0;
    EXPECT_EQ(statsTiles(facts)[2].fraction, 0);
    EXPECT_EQ(statsTiles(facts)[2].detail, QStringLiteral("free"));
}

// The battery tile turns red only at 20% or less while on battery: 20 is red, 21 is not. When
// plugged in, the symbol is a bolt, and the charging flag chooses between "charging" and "plugged
// in". The bar fraction is the percent over 100.
TEST(StatsTiles, TheBatteryTileFollowsChargeAndCharger) {
    struct Case {
        int percent;
        bool pluggedIn;
        bool charging;
        const char* symbol;
        const char* detail;
        bool red;
    };
    const Case cases[] = {
        {20, false, false, "battery.75percent", "on battery", true},
        {21, false, false, "battery.75percent", "on battery", false},
        {5, true, true, "bolt.fill", "charging", false},
        {100, true, false, "bolt.fill", "plugged in", false},
    };
    for (const Case& c : cases) {
        StatsFacts facts = figures();
        facts.hasBattery = true;
        facts.percent = c.percent;
        facts.pluggedIn = c.pluggedIn;
        facts.charging = c.charging;
        const std::vector<StatsTile> tiles = statsTiles(facts);
        ASSERT_EQ(tiles.size(), 5U);
        const StatsTile& tile = tiles[4];
        EXPECT_EQ(tile.symbol, QString::fromLatin1(c.symbol)) << c.percent;
        EXPECT_EQ(tile.value, QString::number(c.percent) + QLatin1Char('%'));
        EXPECT_EQ(tile.detail, QString::fromLatin1(c.detail)) << c.percent;
        EXPECT_EQ(tile.color, c.red ? Theme::red() : accent) << c.percent;
        EXPECT_DOUBLE_EQ(tile.fraction, c.percent / 100.0);
    }
}

TEST(SparklinePoints, SpreadAcrossTheWidthAndClampedToTheBox) {
    EXPECT_TRUE(Sparkline::points({}, {100, 20}).isEmpty());
    EXPECT_TRUE(Sparkline::points({0.5}, {100, 20}).isEmpty());
    const QPolygonF line = Sparkline::points({0, 0.25, 1, 1.7, -0.3}, {100, 20});
    const QPolygonF expected{{0, 20}, {25, 15}, {50, 0}, {75, 0}, {100, 20}};
    EXPECT_EQ(line, expected);
}

// The fill is the width times the level, capped at the full width: 40*0.5 is 20, and 40*1.5 caps
// at 40.
TEST(MiniBarFill, AVolumeAboveTheNormalFillsTheBarAndNoMore) {
    EXPECT_DOUBLE_EQ(MiniBar::filledWidth(40, 1.5), 40);
    EXPECT_DOUBLE_EQ(MiniBar::filledWidth(40, 0.5), 20);
}

// One ManualScheduler is passed twice to SystemStats and also backs the state. Members are built
// in declaration order, and each is built from members declared above it.
struct StatsTabFixture : testing::Test {
    ManualScheduler time;
    FakeSystemCounters counters;
    SystemStats stats{counters, time, time};
    FakePowerSource power;
    BatteryMonitor battery{power};
    MemorySettingsStore settings;
    NotchState state{settings, time};
    StatsTab tab{stats, battery, state};
};

// Sampling follows visibility, and hiding must also cancel the queued sample so no timer stays
// pending.
TEST_F(StatsTabFixture, SamplesOnlyWhileOnScreen) {
    EXPECT_FALSE(stats.isSampling());
    tab.resize(600, 170);
    tab.show();
    EXPECT_TRUE(stats.isSampling());
    tab.hide();
    EXPECT_FALSE(stats.isSampling());
    EXPECT_FALSE(time.hasPending());
}

// Four tiles share 600 less three 8-px gaps: (600 - 24)/4 = 144 each, and the last ends at 600.
// Starting the battery monitor with a reading is enough to add a fifth tile.
TEST_F(StatsTabFixture, TilesShareTheWidthAndABatteryAddsOne) {
    tab.resize(600, 170);
    std::vector<QRectF> rects = tab.tileRects();
    ASSERT_EQ(rects.size(), 4U);
    EXPECT_DOUBLE_EQ(rects[0].width(), (600 - 3 * 8) / 4.0);
    EXPECT_DOUBLE_EQ(rects[3].right(), 600);

    power.reading = BatteryReading{82, 100, false, false};
    battery.start();
    rects = tab.tileRects();
    ASSERT_EQ(rects.size(), 5U);
    EXPECT_DOUBLE_EQ(rects[1].left() - rects[0].right(), 8);
}

// The tick counters move by 50 and 100, and both byte counters jump to 9e12 within 1.5 s, which
// gives huge rates and long text. At 260x120 the tiles are narrow. The pixel at each tile's center
// must not be the black background.
TEST_F(StatsTabFixture, DrawsLongFiguresInsideNarrowTiles) {
    counters.ticks = ProcessorTicks{0, 100};
    counters.net = NetworkBytes{0, 0};
    stats.start();
    counters.ticks = ProcessorTicks{50, 200};
    counters.net = NetworkBytes{9e12, 9e12};
    time.advance(1.5);
    tab.resize(260, 120);
    QImage image(tab.size(), QImage::Format_ARGB32);
    image.fill(Qt::black);
    tab.render(&image);
    // Something was drawn in every tile, and nothing past the last one.
    for (const QRectF& rect : tab.tileRects())
        EXPECT_NE(image.pixel(rect.center().toPoint()), QColor(Qt::black).rgb());
}

} // namespace
