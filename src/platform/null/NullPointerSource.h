// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/PointerSource.h"

#include <limits>

// No pointer to follow (offscreen).
class NullPointerSource final : public PointerSource {
public:
    // Far from every screen, so the pointer never rests on the notch.
    QPointF position() const override {
        const double far = std::numeric_limits<int>::min();
        return {far, far};
    }
    void followEverywhere(bool) override {}
};
