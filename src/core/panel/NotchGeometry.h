// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/panel/PanelGeometry.h"
#include "core/state/Peek.h"

#include <QSizeF>

class NotchState;

// What the notch looks like for one state: the body (the visible notch
// without its ears), the ears and the bottom radius. The panel's hit area and
// the drawn outline both come from here, so they cannot disagree.
struct NotchGeometry {
    QSizeF body;
    double ear = 0;
    double bottom = 0;

    // The body with both ears.
    QSizeF frame() const { return {body.width() + 2 * ear, body.height()}; }

    friend bool operator==(const NotchGeometry&, const NotchGeometry&) = default;
};

inline constexpr QSizeF openBodySize = PanelGeometry::openSize;
inline constexpr double openEar = 14;
inline constexpr double openBottom = 30;

NotchGeometry notchGeometry(const NotchState& state, const Live& live);
