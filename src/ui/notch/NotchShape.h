#pragma once

#include "core/state/Peek.h"

#include <QPainterPath>
#include <QRectF>
#include <QSizeF>

class NotchState;

// The black outline of the notch: a body hanging from the top edge with
// rounded bottom corners, and concave flares ("ears") that blend its top
// corners into the screen edge.
struct NotchShape {
    double ear = 0;
    double bottom = 0;

    // The outline for a rectangle whose origin is its top left, y downwards.
    // The ears never take more than a quarter of the width, and the bottom
    // corners never more than half the height or half the body's width.
    QPainterPath path(const QRectF& rect) const;
};

// What the notch looks like for one state: the body (the visible notch
// without its ears), the ears and the bottom radius.
struct NotchGeometry {
    QSizeF body;
    double ear = 0;
    double bottom = 0;

    QSizeF frame() const { return {body.width() + 2 * ear, body.height()}; }

    friend bool operator==(const NotchGeometry&, const NotchGeometry&) = default;
};

inline constexpr QSizeF openBodySize{640, 226};
inline constexpr double openEar = 14;
inline constexpr double openBottom = 30;

NotchGeometry notchGeometry(const NotchState& state, const Live& live);
