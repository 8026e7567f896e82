// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <optional>

// Processor time since boot, in ticks: busy (user, nice, system, interrupts,
// stolen) and total (busy and idle).
struct ProcessorTicks {
    double busy = 0;
    double total = 0;
};

struct MemoryBytes {
    double used = 0;
    double physical = 0;
};

// The system volume's capacity, and what ordinary users may still fill.
struct DiskBytes {
    double available = 0;
    double total = 0;
};

// Bytes received and sent since boot, summed over the physical network interfaces.
struct NetworkBytes {
    double received = 0;
    double sent = 0;
};

// The machine's own counters. Each read answers nothing when the system
// cannot give it.
class SystemCounters {
public:
    virtual ~SystemCounters() = default;
    virtual std::optional<ProcessorTicks> processor() const = 0;
    virtual std::optional<MemoryBytes> memory() const = 0;
    virtual std::optional<DiskBytes> disk() const = 0;
    virtual std::optional<NetworkBytes> network() const = 0;
};
