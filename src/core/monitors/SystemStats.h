// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/Clock.h"
#include "platform/Scheduler.h"

#include <optional>
#include <vector>

#include <QObject>
#include <QString>

class SystemCounters;

// Processor load, memory, disk space and network throughput, sampled every
// 1.5 seconds while the stats tab is on screen and not at all otherwise.
class SystemStats final : public QObject {
    Q_OBJECT

public:
    static constexpr double interval = 1.5;
    static constexpr std::size_t historyLength = 40;

    SystemStats(SystemCounters& counters, Clock& clock, Scheduler& scheduler, QObject* parent = nullptr);

    double cpu() const { return m_cpu; }
    const std::vector<double>& cpuHistory() const { return m_cpuHistory; }
    double memory() const { return m_memory; }
    double memoryUsedGB() const { return m_memoryUsedGB; }
    double memoryTotalGB() const { return m_memoryTotalGB; }
    double diskFreeGB() const { return m_diskFreeGB; }
    double diskTotalGB() const { return m_diskTotalGB; }
    double down() const { return m_down; }
    double up() const { return m_up; }
    bool isSampling() const { return m_timer.isPending(); }

    // Samples once now and then every 1.5 s. The figures and the history stay
    // from the last visit; the counters start afresh so the time away never
    // becomes a reading.
    void start();
    void stop();

    // A byte rate for people: "412 KB/s", "1.5 MB/s".
    static QString speed(double bytesPerSecond);

signals:
    // Some figure changed; views read them all again.
    void changed();

private:
    struct Ticks {
        double busy;
        double total;
    };
    struct Net {
        double received;
        double sent;
        Instant at;
    };

    void sample();

    SystemCounters& m_counters;
    Clock& m_clock;
    Scheduler& m_scheduler;
    double m_cpu = 0;
    std::vector<double> m_cpuHistory;
    double m_memory = 0;
    double m_memoryUsedGB = 0;
    double m_memoryTotalGB = 0;
    double m_diskFreeGB = 0;
    double m_diskTotalGB = 0;
    double m_down = 0;
    double m_up = 0;
    TaskHandle m_timer;
    std::optional<Ticks> m_lastTicks;
    std::optional<Net> m_lastNet;
};
