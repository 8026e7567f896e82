// SPDX-License-Identifier: GPL-3.0-or-later
#include "SystemStats.h"

#include "platform/SystemCounters.h"

#include <algorithm>
#include <cmath>

namespace {

// Memory is shown in binary units and disk in decimal units: 17179869184 bytes of RAM read 16.0,
// and a 512e9-byte disk reads 512.0.
constexpr double gibibyte = 1073741824.0;
constexpr double gigabyte = 1e9;

} // namespace

SystemStats::SystemStats(SystemCounters& counters, Clock& clock, Scheduler& scheduler, QObject* parent)
    : QObject(parent), m_counters(counters), m_clock(clock), m_scheduler(scheduler) {}

void SystemStats::start() {
    // Does nothing while already sampling. Clearing the baselines makes the first sample only set
    // them, so rates come from the second sample on.
    if (m_timer.isPending())
        return;
    m_lastTicks.reset();
    m_lastNet.reset();
    sample();
    m_timer = m_scheduler.every(interval, [this] { sample(); });
}

void SystemStats::stop() {
    m_timer.cancel();
}

QString SystemStats::speed(double bytesPerSecond) {
    // 412345 gives "412 KB/s" and 1500000 gives "1.5 MB/s".
    if (bytesPerSecond < 1000000)
        return QString::asprintf("%.0f KB/s", bytesPerSecond / 1000);
    return QString::asprintf("%.1f MB/s", bytesPerSecond / 1000000);
}

void SystemStats::sample() {
    if (const std::optional<ProcessorTicks> ticks = m_counters.processor()) {
        // Needs a baseline and a total that grew. Otherwise the last load stays and only the
        // baseline is replaced.
        if (m_lastTicks && ticks->total > m_lastTicks->total) {
            double load = (ticks->busy - m_lastTicks->busy) / (ticks->total - m_lastTicks->total);
            // A NaN becomes 0, and anything outside 0 to 1 is clamped.
            load = std::isnan(load) ? 0.0 : std::clamp(load, 0.0, 1.0);
            m_cpu = load;
            m_cpuHistory.push_back(load);
            // Keeps the newest 40 values by dropping the oldest from the front.
            if (m_cpuHistory.size() > historyLength)
                m_cpuHistory.erase(m_cpuHistory.begin(),
                                   m_cpuHistory.begin() + (m_cpuHistory.size() - historyLength));
        }
        m_lastTicks = Ticks{ticks->busy, ticks->total};
    }

    if (const std::optional<MemoryBytes> memory = m_counters.memory(); memory && memory->physical > 0) {
        // Capped at 1, so a used figure above physical reads as full.
        m_memory = std::min(memory->used / memory->physical, 1.0);
        m_memoryUsedGB = memory->used / gibibyte;
        m_memoryTotalGB = memory->physical / gibibyte;
    }

    if (const std::optional<DiskBytes> disk = m_counters.disk()) {
        m_diskFreeGB = disk->available / gigabyte;
        m_diskTotalGB = disk->total / gigabyte;
    }

    // An unreadable interface list leaves no baseline: counting it as zero
    // bytes would make the next good reading look like all traffic since boot.
    const std::optional<NetworkBytes> net = m_counters.network();
    if (!net) {
        m_lastNet.reset();
    } else {
        const Instant now = m_clock.now();
        if (m_lastNet) {
            const double seconds = now - m_lastNet->at;
            // If no time passed or a counter went backwards, the previous rates stay and the new
            // reading becomes the baseline.
            if (seconds > 0 && net->received >= m_lastNet->received && net->sent >= m_lastNet->sent) {
                m_down = (net->received - m_lastNet->received) / seconds;
                m_up = (net->sent - m_lastNet->sent) / seconds;
            }
        }
        m_lastNet = Net{net->received, net->sent, now};
    }

    // Emitted after every sample, even one where nothing could be read.
    emit changed();
}
