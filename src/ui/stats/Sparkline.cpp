// SPDX-License-Identifier: GPL-3.0-or-later
#include "Sparkline.h"

#include <algorithm>
#include <cmath>

#include <QPainter>

namespace Sparkline {

// Each step is width / (n - 1), so the first point is at x 0 and the last at the full width: three
// values in a width of 100 give x 0, 50 and 100. NaN is drawn as 0, and values outside 0..1 are
// clamped. y is flipped because Qt's y grows downward, so a value of 1 lands at y 0.
QPolygonF points(const std::vector<double>& values, QSizeF size) {
    QPolygonF line;
    if (values.size() < 2)
        return line;
    const double step = size.width() / static_cast<double>(values.size() - 1);
    for (std::size_t i = 0; i < values.size(); ++i) {
        const double value = std::isnan(values[i]) ? 0.0 : std::clamp(values[i], 0.0, 1.0);
        line << QPointF(static_cast<double>(i) * step, size.height() * (1 - value));
    }
    return line;
}

void paint(QPainter& painter, const QRectF& rect, const std::vector<double>& values, const QColor& color) {
    const QPolygonF line = points(values, rect.size());
    if (line.isEmpty())
        return;
    // Saving and restoring keeps the antialiasing, the pen and the translation from leaking into
    // the caller's painter.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    QPen pen(color, lineWidth, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    pen.setMiterLimit(10);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    // The points were computed at the origin, so the painter is moved to the rectangle's corner.
    painter.translate(rect.topLeft());
    painter.drawPolyline(line);
    painter.restore();
}

} // namespace Sparkline
