// SPDX-License-Identifier: GPL-3.0-or-later
// The system monitors' costs: what one statistics sample takes, how long a
// volume change takes from the sound server to the peek, and how often the
// monitors wake the program while nothing changes (the answer should be
// never: everything is event-driven, and the kernel fallback for the battery
// polls only on machines that have one).

#include "PulseServer.h"
#include "TemporaryFolder.h"
#include "core/launch/MonitorWiring.h"
#include "core/monitors/BatteryMonitor.h"
#include "core/monitors/DownloadsWatcher.h"
#include "core/monitors/SystemStats.h"
#include "core/monitors/VolumeMonitor.h"
#include "core/state/NotchState.h"
#include "platform/fake/MemorySettingsStore.h"
#include "platform/linux/InotifyDownloadFolder.h"
#include "platform/linux/LinuxSystemCounters.h"
#include "platform/linux/PulseAudioOutput.h"
#include "platform/linux/QtScheduler.h"
#include "platform/linux/SysfsPowerSource.h"
#include "platform/linux/SystemClock.h"
#include "platform/linux/UPowerSource.h"

#include <chrono>
#include <cmath>

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QDBusConnection>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <benchmark/benchmark.h>

namespace {

bool waitUntil(const std::function<bool()>& condition, int milliseconds = 10000) {
    const QDeadlineTimer deadline(milliseconds);
    while (!condition() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    return condition();
}

void statsSample(benchmark::State& state) {
    const LinuxSystemCounters counters;
    for (auto _ : state) {
        benchmark::DoNotOptimize(counters.processor());
        benchmark::DoNotOptimize(counters.memory());
        benchmark::DoNotOptimize(counters.disk());
        benchmark::DoNotOptimize(counters.network());
    }
}
BENCHMARK(statsSample);

// From a volume change written by another client to the volume peek in the
// notch state, on a private PulseAudio server. A frame is 16.7 ms.
void volumeChangeToPeek(benchmark::State& state) {
    PulseServer server;
    if (!server.start()) {
        state.SkipWithError(server.error().c_str());
        return;
    }
    QtScheduler scheduler;
    MemorySettingsStore settings;
    NotchState notch(settings, scheduler);
    PulseAudioOutput output(scheduler, QString::fromStdString(server.address()));
    VolumeMonitor volume(output);
    MonitorWiring::wireVolume(notch, volume);
    volume.start();
    PulseAudioOutput writer(scheduler, QString::fromStdString(server.address()));
    writer.start();
    if (!waitUntil([&] { return !volume.device().isEmpty() && writer.defaultDevice().has_value(); })) {
        state.SkipWithError("no default sink");
        return;
    }
    int step = 0;
    for (auto _ : state) {
        const float level = (step++ % 2) ? 0.3f : 0.6f;
        QElapsedTimer clock;
        clock.start();
        writer.setVolume(*writer.defaultDevice(), level);
        if (!waitUntil([&] {
                const Peek::Volume* shown =
                    notch.peek() ? std::get_if<Peek::Volume>(&notch.peek()->payload) : nullptr;
                return shown && std::abs(shown->level - level) < 0.001f;
            })) {
            state.SkipWithError("no peek");
            return;
        }
        state.SetIterationTime(static_cast<double>(clock.nsecsElapsed()) / 1e9);
    }
}
BENCHMARK(volumeChangeToPeek)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(50);

// Every monitor running as in the program, nothing changing: how often the
// event loop wakes up.
void idleWakeups(benchmark::State& state) {
    PulseServer server;
    const bool sound = server.start();
    tobrin::test::TemporaryFolder downloadsFolder;
    QtScheduler scheduler;
    SystemClock clock;
    MemorySettingsStore settings;
    NotchState notch(settings, scheduler);

    PulseAudioOutput output(scheduler, sound ? QString::fromStdString(server.address()) : QString());
    VolumeMonitor volume(output);
    UPowerSource power(QDBusConnection::systemBus(),
                       std::make_unique<SysfsPowerSource>(QStringLiteral("/sys/class/power_supply"),
                                                          scheduler, UdevEvents::listen));
    BatteryMonitor battery(power);
    InotifyDownloadFolder folder(QString::fromStdString(downloadsFolder.path()));
    DownloadsWatcher downloads(folder, scheduler);
    LinuxSystemCounters counters;
    SystemStats stats(counters, clock, scheduler); // not sampling: the stats tab is not on screen
    MonitorWiring::wireVolume(notch, volume);
    MonitorWiring::wireBattery(notch, battery);
    volume.start();
    battery.start();
    downloads.start();
    waitUntil([&] { return battery.started() && (!sound || !volume.device().isEmpty()); });
    // Let start-up work finish before counting.
    waitUntil([] { return false; }, 1000);

    int wakeups = 0;
    QObject::connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::awake,
                     [&] { ++wakeups; });
    const int seconds = 5;
    for (auto _ : state) {
        wakeups = 0;
        QEventLoop loop;
        QTimer::singleShot(seconds * 1000, &loop, &QEventLoop::quit);
        loop.exec();
        // The loop's own end is one wake-up that is not the monitors'.
        wakeups -= 1;
        state.counters["wakeups_per_second"] = double(wakeups) / seconds;
    }
    state.counters["sound_server"] = sound ? 1 : 0;
    state.counters["battery"] = battery.hasBattery() ? 1 : 0;
}
BENCHMARK(idleWakeups)->Iterations(1)->Unit(benchmark::kSecond);

} // namespace
