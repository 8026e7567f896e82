// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/NaturalScrolling.h"

// No devices to ask (offscreen): wheel events are taken as they say.
class NullNaturalScrolling final : public NaturalScrolling {
public:
    bool isOn(std::int64_t) const override { return false; }
};
