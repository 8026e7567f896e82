// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/panel/NotchGeometry.h"

#include <QPainterPath>
#include <QRectF>
#include <QSizeF>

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
