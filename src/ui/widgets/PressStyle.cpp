// SPDX-License-Identifier: GPL-3.0-or-later
#include "PressStyle.h"

#include <QAbstractButton>
#include <QPainter>

// The single animator channel holds the label's scale. Each press or release retargets it without
// resetting velocity, and every spring step repaints the button.
PressStyle::PressStyle(QAbstractButton* button) : QObject(button), m_animator(1) {
    // Channels start at value 0, so without this jump the label would be drawn at zero size until
    // the first press.
    m_animator.jumpTo(0, 1);
    connect(button, &QAbstractButton::pressed, this,
            [this] { m_animator.animateTo(0, targetScale(true), spring); });
    connect(button, &QAbstractButton::released, this,
            [this] { m_animator.animateTo(0, targetScale(false), spring); });
    connect(&m_animator, &SpringAnimator::stepped, button, qOverload<>(&QWidget::update));
}

void PressStyle::apply(QPainter& painter, const QRectF& rect) const {
    const double s = scale();
    // At rest, the painter is left untouched. Otherwise, translating to the centre, scaling, then
    // translating back shrinks about the centre: a 100-wide rect at 0.86 draws 86 wide, with 7
    // trimmed from each side.
    if (s == 1)
        return;
    const QPointF centre = rect.center();
    painter.translate(centre);
    painter.scale(s, s);
    painter.translate(-centre);
}
