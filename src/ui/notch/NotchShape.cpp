// SPDX-License-Identifier: GPL-3.0-or-later
#include "NotchShape.h"

#include <algorithm>

QPainterPath NotchShape::path(const QRectF& rect) const {
    const double w = rect.width();
    const double h = rect.height();
    // With w = 200, h = 32, ear 30 and bottom 20: e = 30, and r = min(16, 20, 70) = 16.
    const double e = std::min(ear, w / 4);
    const double r = std::max(0.0, std::min({h / 2, bottom, (w - 2 * e) / 2}));
    QPainterPath path;
    // Traced at the origin from the left ear, round the bottom, to the right ear, then moved to
    // the rectangle's corner.
    path.moveTo(0, 0);
    path.quadTo(e, 0, e, e);
    path.lineTo(e, h - r);
    path.quadTo(e, h, e + r, h);
    path.lineTo(w - e - r, h);
    path.quadTo(w - e, h, w - e, h - r);
    path.lineTo(w - e, e);
    path.quadTo(w - e, 0, w, 0);
    path.closeSubpath();
    path.translate(rect.topLeft());
    return path;
}
