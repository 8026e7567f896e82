// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QColor>
#include <QVariantAnimation>
#include <QWidget>

class QPainter;

// The one thin level bar of the program: a faint track across the whole
// width and, from the left, a capsule in the bar's colour for the fraction.
class MiniBar final : public QWidget {
    Q_OBJECT

public:
    explicit MiniBar(QWidget* parent = nullptr);

    double fraction() const { return m_fraction; }
    // Moves the filled part to the new fraction with a short ease-out.
    void setFraction(double fraction);
    // Puts the filled part at the fraction at once.
    void jumpToFraction(double fraction);
    QColor color() const { return m_color; }
    void setColor(const QColor& color);

    // Drawing shared with views that paint the bar themselves.
    static void paint(QPainter& painter, const QRectF& rect, double fraction, const QColor& color);
    static double filledWidth(double width, double fraction);

    QSize sizeHint() const override { return {30, 5}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double m_fraction = 0;
    double m_shown = 0;
    QColor m_color = Qt::white;
    QVariantAnimation m_animation;
};
