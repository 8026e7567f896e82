// SPDX-License-Identifier: GPL-3.0-or-later
#include "CountdownRing.h"

#include "core/state/Theme.h"
#include "ui/widgets/Fonts.h"
#include "ui/widgets/Symbols.h"

#include <QFontMetricsF>
#include <QPainter>

void CountdownRing::paintRing(QPainter& painter, const QRectF& box, double fraction,
                              const QColor& color) const {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // A stroke is centred on its path, so the circle is inset by half the line width to keep the
    // ring inside the box: a 4-wide line in a 100-wide box gives a circle from 2 to 98.
    const QRectF circle = box.adjusted(lineWidth / 2, lineWidth / 2, -lineWidth / 2, -lineWidth / 2);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(Theme::ringTrack(), lineWidth));
    painter.drawEllipse(circle);
    // At zero only the faint track is drawn.
    if (fraction > 0) {
        // The arc starts at twelve o'clock (90 × 16), and a negative span turns it clockwise: a
        // fraction of 0.25 gives −1440, a quarter turn. Round caps soften the arc's ends.
        painter.setPen(QPen(color, lineWidth, Qt::SolidLine, Qt::RoundCap));
        // Qt angles run counter-clockwise from three o'clock in 1/16 degree.
        painter.drawArc(circle, 90 * 16, -qRound(fraction * 360 * 16));
    }
    painter.restore();
}

void CountdownRing::paintClock(QPainter& painter, const QRectF& box, const QString& symbol,
                               const QColor& symbolColor, const QString& clock) const {
    const QFont clockFont = Fonts::ui(clockSize, QFont::Bold);
    const QFontMetricsF clockMetrics(clockFont);
    // The symbol's height is measured at the same scaled size Symbols::draw is given, so the
    // spacing matches what is drawn.
    const double symbolHeight = QFontMetricsF(Fonts::symbols(symbolSize * Symbols::sizeScale)).height();
    // The symbol, gap and clock are centred as one block: with the centre at 50, a 20 symbol, a 4
    // gap and a 16 clock, the block starts at 30.
    const double top = box.center().y() - (symbolHeight + gap + clockMetrics.height()) / 2;
    Symbols::draw(painter, QRectF(box.left(), top, box.width(), symbolHeight), symbol, symbolSize,
                  symbolColor);
    painter.save();
    painter.setPen(Qt::white);
    // The clock is centred by its tabular width, so it does not slide sideways as its digits
    // change.
    const double clockWidth = Fonts::tabularWidth(clockFont, clock);
    Fonts::drawTabular(
        painter, QPointF(box.center().x() - clockWidth / 2, top + symbolHeight + gap + clockMetrics.ascent()),
        clockFont, clock);
    painter.restore();
}
