// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QRectF>
#include <QTimer>
#include <QWidget>

class Clock;
class NotchState;
class KeyboardLock;

// The main screen's cover while the keyboard is locked: the countdown ring,
// the swallowed key presses and a way out.
class CoverView final : public QWidget {
    Q_OBJECT

public:
    // The ring, the counter and the button take the user's accent from `state`.
    CoverView(KeyboardLock& lock, const Clock& clock, const NotchState& state, QWidget* parent = nullptr);

    // Where "Unlock now" is, for the click and for tests.
    QRectF unlockButtonRect() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    struct Layout {
        QRectF ring;
        double textTop;
        QRectF button;
    };
    Layout layout() const;

    KeyboardLock& m_lock;
    const Clock& m_clock;
    const NotchState& m_state;
    QTimer m_redraw;
    bool m_pressed = false;
};
