// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/DockStruts.h"

// No window system to ask (offscreen): no docks.
class NullDockStruts final : public DockStruts {
public:
    std::vector<QRectF> topReservations() const override { return {}; }
};
