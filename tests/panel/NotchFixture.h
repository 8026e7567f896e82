// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "NullServices.h"
#include "core/Models.h"
#include "core/panel/NotchPlacement.h"
#include "platform/fake/ManualScheduler.h"
#include "platform/fake/MemorySettingsStore.h"

#include <memory>

// Models on virtual time, and a placement on one 1512 × 982 screen without a
// top panel: the bare notch is 185 × 24 at x 663.5 … 848.5, y 0 … 24.
struct NotchFixture {
    ManualScheduler scheduler;
    MemorySettingsStore settings;
    NullServices nulls;
    std::unique_ptr<Models> models;
    std::unique_ptr<NotchPlacement> placement;

    static inline const ScreenInfo laptop{QRectF(0, 0, 1512, 982), QRectF(0, 0, 1512, 982)};

    NotchFixture() {
        models = std::make_unique<Models>(nulls.with({scheduler, scheduler, settings}));
        placement = std::make_unique<NotchPlacement>(models->state, [this] { return models->live(); });
    }
    void placeOnLaptop() { placement->place({laptop}, 0); }
};
