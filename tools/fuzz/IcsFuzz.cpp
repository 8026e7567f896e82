// SPDX-License-Identifier: GPL-3.0-or-later
// libFuzzer target for the iCalendar reader: any bytes must read without a crash
// or a hang into occurrences that overlap the asked window and end after they start.
#include "platform/linux/IcsCalendar.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>

#include <QByteArray>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // 2026-03-10 00:00 to 2026-03-12 00:00 UTC.
    constexpr Instant from = 1773100800;
    constexpr Instant to = from + 2 * 86400;
    const QByteArray text(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    IcsCalendar::Limits limits;
    // Small limits keep each run short; the bounds are what is tested, not their size.
    limits.stepsPerEvent = 20'000;
    limits.stepsPerScan = 100'000;
    long steps = limits.stepsPerScan;
    const IcsCalendar::Result result = IcsCalendar::occurrences(text, from, to, {}, steps, limits);
    for (const CalendarEvent& event : result.events) {
        if (!std::isfinite(event.start) || !std::isfinite(event.end) || event.end < event.start)
            std::abort();
        if (event.start >= to || (event.end <= from && event.start < from))
            std::abort();
    }
    // A problem is named exactly when something was left out, or the whole file was refused.
    if (result.skipped < 0 || (result.skipped > 0 || result.refused) == result.problem.isEmpty())
        std::abort();
    return 0;
}
