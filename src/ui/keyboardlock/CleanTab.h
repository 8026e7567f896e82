// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <vector>

#include <QColor>
#include <QRectF>
#include <QStringList>
#include <QTimer>
#include <QWidget>

class Clock;
class KeyboardLock;
class NotchState;

// The clean tab of the open notch: starts a keyboard lock of a chosen length
// and mirrors its countdown while it runs.
class CleanTab final : public QWidget {
    Q_OBJECT

public:
    CleanTab(KeyboardLock& lock, const NotchState& state, const Clock& clock, QWidget* parent = nullptr);

    // One rectangle per button in the current form: the choices while
    // unlocked, "Unlock now" while locked.
    std::vector<QRectF> buttonRects() const;
    // The texts of the current form, top to bottom (the problem text last).
    QStringList texts() const;

    QSize sizeHint() const override { return {640, 170}; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void setAccent(const QColor& accent);
    struct Block {
        QRectF rect;
        QString text;
        QFont font;
        QColor color;
    };
    struct Layout {
        QRectF ring;
        std::vector<Block> texts;
        std::vector<QRectF> buttons;
        std::vector<QString> labels;
    };
    Layout layout() const;
    int buttonAt(QPointF point) const;

    KeyboardLock& m_lock;
    const Clock& m_clock;
    QColor m_accent;
    QTimer m_redraw;
    int m_pressed = -1;
};
