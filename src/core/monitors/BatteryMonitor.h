// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <functional>

#include <QObject>

class PowerSource;

// The internal battery: its charge, whether it charges and whether mains power
// is connected, with events for the charger and for low charge. Warnings are
// given once per threshold (20 %, then 10 %) until mains power comes back.
class BatteryMonitor final : public QObject {
    Q_OBJECT
    Q_PROPERTY(int percent READ percent NOTIFY percentChanged)
    Q_PROPERTY(bool charging READ charging NOTIFY chargingChanged)
    Q_PROPERTY(bool pluggedIn READ pluggedIn NOTIFY pluggedInChanged)
    Q_PROPERTY(bool hasBattery READ hasBattery NOTIFY hasBatteryChanged)

public:
    static constexpr int noWarning = 101;

    explicit BatteryMonitor(PowerSource& source, QObject* parent = nullptr);

    int percent() const { return m_percent; }
    bool charging() const { return m_charging; }
    bool pluggedIn() const { return m_pluggedIn; }
    bool hasBattery() const { return m_hasBattery; }
    int warnedAt() const { return m_warnedAt; }
    bool started() const { return m_started; }

    // Call once, after the callbacks are set. The first reading is taken
    // silently; every later one may raise the callbacks.
    void start();

    // Percent of a charge: rounded half away from zero, not clamped; with no
    // usable maximum the current value is the percentage.
    static int percentOf(double current, double maximum);

    std::function<void()> onPlugChange;
    std::function<void()> onLow;

signals:
    void percentChanged(int percent);
    void chargingChanged(bool charging);
    void pluggedInChanged(bool pluggedIn);
    void hasBatteryChanged(bool hasBattery);

private:
    void read();

    PowerSource& m_source;
    int m_percent = 100;
    bool m_charging = false;
    bool m_pluggedIn = false;
    bool m_hasBattery = false;
    int m_warnedAt = noWarning;
    bool m_started = false;
};
