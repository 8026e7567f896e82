// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <functional>
#include <optional>

// The internal battery as one reading: a charge of `current` out of
// `maximum` (the percentage when `maximum` is 100), and the charger.
struct BatteryReading {
    double current = 0;
    double maximum = 100;
    bool charging = false;
    bool pluggedIn = false;

    friend bool operator==(const BatteryReading&, const BatteryReading&) = default;
};

// Where the battery figures come from (UPower, or the kernel's power-supply
// class without it).
class PowerSource {
public:
    virtual ~PowerSource() = default;

    // Begins following the power sources. `onChange` is called once the first
    // reading is known (right away, or after a short wait for a service), and
    // after that whenever a power source may have changed.
    virtual void start() = 0;
    // The internal battery as last read; nothing while none is known.
    virtual std::optional<BatteryReading> battery() const = 0;

    // Set once by the owner before start; called on the main thread.
    std::function<void()> onChange;
};
