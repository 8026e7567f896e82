// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QColor>
#include <QRectF>
#include <QString>

class QPainter;

// A countdown ring with a symbol above a clock in its middle, the look the
// keyboard lock's cover and the clean tab share at their own sizes.
struct CountdownRing {
    double lineWidth;
    double symbolSize;
    double clockSize;
    // Between the symbol and the clock.
    double gap;

    // A faint full circle and, over it, an arc from the top, clockwise, for
    // the share of time left (0 to 1).
    void paintRing(QPainter& painter, const QRectF& box, double fraction, const QColor& color) const;
    // The symbol above the white clock text, the pair centred in the ring.
    void paintClock(QPainter& painter, const QRectF& box, const QString& symbol, const QColor& symbolColor,
                    const QString& clock) const;
};
