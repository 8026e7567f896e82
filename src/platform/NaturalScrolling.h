// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>

// Whether a pointing device scrolls "naturally", the content following the
// fingers, as the desktop set the device up. Wheel events do not always say so
// themselves (X11 never does), and the direction of a swipe depends on it.
class NaturalScrolling {
public:
    virtual ~NaturalScrolling() = default;
    // For the input device with this system id; a device it does not know
    // scrolls naturally when any device it knows does.
    virtual bool isOn(std::int64_t deviceId) const = 0;
};
