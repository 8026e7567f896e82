// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ui/widgets/PressStyle.h"

#include <functional>

#include <QAbstractButton>

// A media control: a white symbol in a 36 × 30 box that shows a soft rounded
// background while the pointer is over it and shrinks while pressed.
class ControlButton final : public QAbstractButton {
    Q_OBJECT

public:
    ControlButton(const QString& icon, double size, std::function<void()> action, QWidget* parent = nullptr);

    QString icon() const { return m_icon; }
    void setIcon(const QString& icon);
    bool isHovering() const { return m_hovering; }

    QSize sizeHint() const override { return {36, 30}; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    QString m_icon;
    double m_size;
    std::function<void()> m_action;
    bool m_hovering = false;
    PressStyle m_press;
};
