// SPDX-License-Identifier: GPL-3.0-or-later
#include "StatsScenes.h"

#include "PictureScenes.h"
#include "core/monitors/BatteryMonitor.h"
#include "core/monitors/SystemStats.h"
#include "core/state/NotchState.h"
#include "platform/fake/ManualScheduler.h"
#include "platform/fake/MemorySettingsStore.h"
#include "platform/fake/MonitorFakes.h"
#include "ui/stats/StatsTab.h"

#include <cmath>
#include <cstdio>
#include <functional>
#include <optional>

#include <QDir>
#include <QImage>
#include <QPainter>

namespace {

// A minute of a machine at work: a processor load that wanders, 11.3 of
// 16 GiB in use, 120 GB free of 500, a download running.
QImage statsTab(std::optional<BatteryReading> battery) {
    // A single ManualScheduler serves SystemStats as both clock and scheduler, so advancing it
    // drives sampling without any real waiting.
    ManualScheduler clock;
    FakeSystemCounters counters;
    SystemStats stats(counters, clock, clock);
    FakePowerSource power;
    // The reading handed in decides the battery state the tab shows; the desktop scene passes
    // none.
    power.reading = battery;
    BatteryMonitor monitor(power);
    monitor.start();

    // Processor ticks and received bytes are cumulative counts starting at zero, which each loop
    // step below raises.
    double busy = 0;
    double total = 0;
    double received = 0;
    counters.memoryBytes = MemoryBytes{11.3 * (1 << 30), 16.0 * (1 << 30)};
    counters.diskBytes = DiskBytes{120.4e9, 500.1e9};
    counters.ticks = ProcessorTicks{busy, total};
    counters.net = NetworkBytes{received, 0};
    stats.start();
    // Forty steps of SystemStats::interval each. Every step adds 150 ticks in total and 3.6e6
    // received bytes.
    for (int i = 0; i < 40; ++i) {
        // Worked example: at i = 0 the load is 0.3, so 45 of the 150 new ticks are busy. The two
        // sines keep the load between 0.0 and 0.6.
        const double load = 0.3 + 0.2 * std::sin(i / 4.0) + 0.1 * std::sin(i * 1.7);
        busy += 150 * load;
        total += 150;
        received += 1.5 * 2.4e6;
        counters.ticks = ProcessorTicks{busy, total};
        // The sent count is recomputed as i × 61500 rather than accumulated.
        counters.net = NetworkBytes{received, i * 1.5 * 41000.0};
        clock.advance(SystemStats::interval);
    }
    stats.stop();

    MemorySettingsStore settings;
    NotchState state(settings, clock);
    StatsTab view(stats, monitor, state);
    // The tab is drawn at double density with a 20-pixel black border, so the image is
    // (600+40)×(170+40)×2 = 1280×420 pixels.
    constexpr double ratio = 2;
    constexpr int margin = 20;
    const QSize size(600, 170);
    view.resize(size);
    QImage image((size + QSize(2 * margin, 2 * margin)) * ratio, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::black);
    QPainter painter(&image);
    view.render(&painter, QPoint(margin, margin), QRegion(), QWidget::DrawChildren);
    painter.end();
    return image;
}

} // namespace

int writeStatsScenes(const QDir& out, const QStringList& wanted) {
    // Each lambda builds its own stats, monitor and view, so no two scenes share state.
    const std::vector<PictureScene> scenes{
        {"stats-laptop",
         [] {
             return statsTab(BatteryReading{18, 100, false, false});
         }},
        {"stats-charging",
         [] {
             return statsTab(BatteryReading{64, 100, true, true});
         }},
        {"stats-desktop", [] { return statsTab(std::nullopt); }},
    };
    return writePictureScenes(scenes, out, wanted);
}
