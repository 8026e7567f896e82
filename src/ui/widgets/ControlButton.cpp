// SPDX-License-Identifier: GPL-3.0-or-later
#include "ControlButton.h"

#include "core/state/Theme.h"
#include "ui/widgets/Symbols.h"

#include <QPainter>

// `size` sets only the symbol's size; the box stays 36 × 30 whatever it is.
ControlButton::ControlButton(const QString& icon, double size, std::function<void()> action, QWidget* parent)
    : QAbstractButton(parent), m_icon(icon), m_size(size), m_action(std::move(action)), m_press(this) {
    setFixedSize(36, 30);
    // NoFocus keeps a click from taking keyboard focus away from other widgets.
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_Hover);
    // The action runs on each click; an empty function is skipped.
    connect(this, &QAbstractButton::clicked, this, [this] {
        if (m_action)
            m_action();
    });
}

// Setting the same icon again does not repaint.
void ControlButton::setIcon(const QString& icon) {
    if (icon == m_icon)
        return;
    m_icon = icon;
    update();
}

void ControlButton::enterEvent(QEnterEvent* event) {
    QAbstractButton::enterEvent(event);
    m_hovering = true;
    update();
}

void ControlButton::leaveEvent(QEvent* event) {
    QAbstractButton::leaveEvent(event);
    m_hovering = false;
    update();
}

void ControlButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF area = rect();
    // The press style is applied before anything is drawn, so whatever it does to the painter
    // covers the hover background and the symbol alike.
    m_press.apply(painter, area);
    if (m_hovering) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(Theme::controlFill());
        // The hover background fills the whole box with corners of radius 9.
        painter.drawRoundedRect(area, 9, 9);
    }
    Symbols::draw(painter, area, m_icon, m_size, Qt::white);
}
