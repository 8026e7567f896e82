/*
 * Decides the lock lengths, cover title, ignored-key text and countdown share for the
 * keyboard-lock cover and clean tab, and draws the countdown ring and the labelled capsule. The
 * text and number functions need no widget, and both drawing functions save and restore the
 * painter, so the caller's pen, brush, font and hints come back as they were.
 */
#include "KeyLockViews.h"

#include "ui/widgets/Fonts.h"

#include <algorithm>

#include <QPainter>
#include <QPainterPath>

namespace KeyLockViews {

const std::vector<Choice>& choices() {
    static const std::vector<Choice> list{
        {QStringLiteral("30 sec"), 30},
        {QStringLiteral("1 min"), 60},
        {QStringLiteral("2 min"), 120},
        {QStringLiteral("5 min"), 300},
    };
    return list;
}

QString coverTitle(bool hasFocus) {
    return hasFocus ? QStringLiteral("Keyboard locked")
                    : QStringLiteral("Click anywhere to lock the keys again");
}

QString ignoredText(int ignored) {
    if (ignored == 1)
        return QStringLiteral("1 key press ignored");
    return QString::number(ignored) + QStringLiteral(" key presses ignored");
}

double ringFraction(double remaining, double total) {
    if (total <= 0)
        return 0;
    // A zero or negative total returns 0 before dividing; otherwise 45 left of 60 gives 0.75, and
    // a remaining above the total caps at 1.
    return std::clamp(remaining / total, 0.0, 1.0);
}

void drawRing(QPainter& painter, const QRectF& box, double fraction, double lineWidth, const QColor& color) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // The pen is centred on the path, so the circle is inset by half the line width to keep the
    // whole stroke inside box.
    const QRectF circle = box.adjusted(lineWidth / 2, lineWidth / 2, -lineWidth / 2, -lineWidth / 2);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(QColor::fromRgbF(1, 1, 1, 0.10f), lineWidth));
    painter.drawEllipse(circle);
    if (fraction > 0) {
        // The start of 1440 sixteenths (90°) is twelve o'clock and the negative span runs
        // clockwise: fraction 0.25 gives a span of -1440, ending at three o'clock.
        painter.setPen(QPen(color, lineWidth, Qt::SolidLine, Qt::RoundCap));
        // Qt angles run counter-clockwise from three o'clock in 1/16 degree.
        painter.drawArc(circle, 90 * 16, -qRound(fraction * 360 * 16));
    }
    painter.restore();
}

void drawCapsule(QPainter& painter, const QRectF& box, const QColor& fill, const QString& label,
                 double textSize) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath capsule;
    // Corner radii of half the height turn the short ends into full semicircles.
    capsule.addRoundedRect(box, box.height() / 2, box.height() / 2);
    painter.fillPath(capsule, fill);
    painter.setPen(Qt::black);
    painter.setFont(Fonts::ui(textSize, QFont::DemiBold));
    painter.drawText(box, Qt::AlignCenter, label);
    painter.restore();
}

} // namespace KeyLockViews
