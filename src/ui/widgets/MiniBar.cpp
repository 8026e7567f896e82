// SPDX-License-Identifier: GPL-3.0-or-later
#include "MiniBar.h"

#include "core/state/Theme.h"

#include <algorithm>

#include <QPainter>

MiniBar::MiniBar(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // Each move lasts 120 ms and slows as it ends.
    m_animation.setDuration(120);
    m_animation.setEasingCurve(QEasingCurve::OutCubic);
    // m_fraction is the target and m_shown what is drawn; each animation step moves m_shown and
    // repaints.
    connect(&m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        m_shown = value.toDouble();
        update();
    });
}

void MiniBar::setFraction(double fraction) {
    // Setting the same target again neither restarts nor disturbs a running move.
    if (fraction == m_fraction)
        return;
    m_fraction = fraction;
    // A hidden bar has no move to show, so it jumps to the new value.
    if (!isVisible()) {
        jumpToFraction(fraction);
        return;
    }
    // The move starts from the value now drawn, so a new target set mid-move carries on from where
    // the bar is.
    m_animation.stop();
    m_animation.setStartValue(m_shown);
    m_animation.setEndValue(fraction);
    m_animation.start();
}

void MiniBar::jumpToFraction(double fraction) {
    m_animation.stop();
    m_fraction = fraction;
    m_shown = fraction;
    update();
}

void MiniBar::setColor(const QColor& color) {
    if (color == m_color)
        return;
    m_color = color;
    update();
}

double MiniBar::filledWidth(double width, double fraction) {
    // The fraction is clamped: 1.3 fills the whole width and −0.2 fills none.
    return width * std::clamp(fraction, 0.0, 1.0);
}

void MiniBar::paint(QPainter& painter, const QRectF& rect, double fraction, const QColor& color) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    // Half the height as radius gives the track round ends.
    const double radius = rect.height() / 2;
    painter.setBrush(Theme::barTrack());
    painter.drawRoundedRect(rect, radius, radius);
    const double filled = filledWidth(rect.width(), fraction);
    if (filled > 0) {
        const QRectF bar(rect.left(), rect.top(), filled, rect.height());
        // The x radius is held to half the filled width: a fill 3 wide on a 5-high bar gets 1.5
        // across and 2.5 down.
        const double r = std::min(radius, filled / 2);
        painter.setBrush(color);
        painter.drawRoundedRect(bar, r, radius);
    }
    painter.restore();
}

void MiniBar::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // The drawn value is m_shown, which trails m_fraction while the move runs.
    paint(painter, rect(), m_shown, m_color);
}
