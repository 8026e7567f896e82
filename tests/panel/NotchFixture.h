#pragma once

#include "core/Models.h"
#include "core/panel/NotchPlacement.h"
#include "platform/fake/ManualScheduler.h"
#include "platform/fake/MemorySettingsStore.h"

#include <memory>

// Models on virtual time, and a placement on one 1512 × 982 screen whose
// menu bar is 24 points tall: the bare notch is 185 × 24 at x 663.5 … 848.5.
struct NotchFixture {
    ManualScheduler scheduler;
    MemorySettingsStore settings;
    std::unique_ptr<Models> models;
    std::unique_ptr<NotchPlacement> placement;

    static inline const ScreenInfo laptop{QRectF(0, 0, 1512, 982), QRectF(0, 24, 1512, 958)};

    NotchFixture() {
        models = std::make_unique<Models>(ModelServices{scheduler, scheduler, settings});
        placement = std::make_unique<NotchPlacement>(models->state, [this] { return models->live(); });
    }
    void placeOnLaptop() { placement->place({laptop}, 0); }
};
