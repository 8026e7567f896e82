// SPDX-License-Identifier: GPL-3.0-or-later
#include "BatteryMonitor.h"

#include "platform/PowerSource.h"

#include <cmath>

BatteryMonitor::BatteryMonitor(PowerSource& source, QObject* parent) : QObject(parent), m_source(source) {}

// Current 45 with maximum 60 gives 75. With maximum 0.5 the current is taken as the percentage, so
// 87.4 gives 87.
int BatteryMonitor::percentOf(double current, double maximum) {
    if (maximum >= 1)
        return static_cast<int>(std::round(current / maximum * 100));
    return static_cast<int>(std::round(current));
}

void BatteryMonitor::start() {
    // Every reading, the first included, comes through here; only the first
    // arrives while `started` is still false.
    m_source.onChange = [this] {
        // Reads before setting m_started, so the first reading updates the values but raises no
        // callbacks.
        read();
        m_started = true;
    };
    m_source.start();
}

void BatteryMonitor::read() {
    const std::optional<BatteryReading> reading = m_source.battery();
    // A missing reading changes nothing, including hasBattery.
    if (!reading)
        return;
    // Saved before the fields are updated, so a plug change can still be seen after m_pluggedIn is
    // overwritten.
    const bool wasPluggedIn = m_pluggedIn;

    if (!m_hasBattery) {
        m_hasBattery = true;
        emit hasBatteryChanged(true);
    }
    if (const int percent = percentOf(reading->current, reading->maximum); percent != m_percent) {
        m_percent = percent;
        emit percentChanged(percent);
    }
    if (reading->charging != m_charging) {
        m_charging = reading->charging;
        emit chargingChanged(m_charging);
    }
    if (reading->pluggedIn != m_pluggedIn) {
        m_pluggedIn = reading->pluggedIn;
        emit pluggedInChanged(m_pluggedIn);
    }

    if (m_started && m_pluggedIn != wasPluggedIn && onPlugChange)
        onPlugChange();
    if (m_pluggedIn) {
        // Being plugged in re-arms both thresholds.
        m_warnedAt = noWarning;
        return;
    }
    // At most one warning per reading: a fall from 25 % to 9 % gives only the 10 % one.
    int threshold = 0;
    // From warnedAt 101, a reading of 18 warns at 20. A later 9 warns at 10. A 15 after the 20
    // warning gives nothing, because warnedAt is not above 20.
    if (m_percent <= 10 && m_warnedAt > 10)
        threshold = 10;
    else if (m_percent <= 20 && m_warnedAt > 20)
        threshold = 20;
    if (threshold == 0)
        return;
    m_warnedAt = threshold;
    // The first reading records its threshold silently, so a start at 15 % while unplugged never
    // brings a 20 % warning later.
    if (m_started && onLow)
        onLow();
}
