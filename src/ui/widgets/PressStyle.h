// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ui/widgets/SpringAnimator.h"

#include <QObject>
#include <QRectF>

class QAbstractButton;
class QPainter;

// The press-to-shrink look: while held, a button's label scales about its
// centre to 0.86 on a quick spring, and springs back when released. The
// button's paintEvent calls apply() before drawing its label.
class PressStyle final : public QObject {
    Q_OBJECT

public:
    static constexpr double pressedScale = 0.86;
    static constexpr Spring spring{0.2, 0.6};

    explicit PressStyle(QAbstractButton* button);

    double scale() const { return m_animator.value(0); }
    bool isMoving() const { return m_animator.isMoving(); }
    // Runs the spring on by this much time without waiting for frames (tests).
    void advance(double seconds) { m_animator.advance(seconds); }
    void apply(QPainter& painter, const QRectF& rect) const;

    // The scale the label heads for in each button state.
    static double targetScale(bool pressed) { return pressed ? pressedScale : 1.0; }

private:
    SpringAnimator m_animator;
};
