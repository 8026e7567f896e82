// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <vector>

#include <QColor>
#include <QPolygonF>
#include <QSizeF>

class QPainter;
class QRectF;

// The processor history as a line: values from 0 (bottom) to 1 (top),
// spread evenly across the width, oldest at the left. No fill, no axes.
namespace Sparkline {

inline constexpr double lineWidth = 1.6;

// The points of the line in a box of this size at the origin; empty with
// fewer than two values, since one point makes no line.
QPolygonF points(const std::vector<double>& values, QSizeF size);

void paint(QPainter& painter, const QRectF& rect, const std::vector<double>& values, const QColor& color);

} // namespace Sparkline
