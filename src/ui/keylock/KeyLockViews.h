#pragma once

#include <vector>

#include <QColor>
#include <QRectF>
#include <QString>

class QPainter;

// What the cover and the clean tab show, decided apart from the drawing so it
// can be checked without pixels.
namespace KeyLockViews {

struct Choice {
    QString label;
    double seconds;
};

// The lengths the clean tab offers, in button order.
const std::vector<Choice>& choices();

QString coverTitle(bool hasFocus);
QString ignoredText(int ignored);
// The share of the lock still to run, 0 when there is no lock.
double ringFraction(double remaining, double total);

// A countdown ring: a faint full circle and an arc from the top, clockwise,
// for the given fraction.
void drawRing(QPainter& painter, const QRectF& box, double fraction, double lineWidth, const QColor& color);

// A capsule filled with the colour and the label centred on it, in black.
void drawCapsule(QPainter& painter, const QRectF& box, const QColor& fill, const QString& label,
                 double textSize);

} // namespace KeyLockViews
