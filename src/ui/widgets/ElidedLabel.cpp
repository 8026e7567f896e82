// SPDX-License-Identifier: GPL-3.0-or-later
#include "ElidedLabel.h"

#include "ui/widgets/Fonts.h"

#include <cmath>

#include <QFontMetricsF>
#include <QPainter>

ElidedLabel::ElidedLabel(const QFont& font, const QColor& color, QWidget* parent)
    : QWidget(parent), m_font(font), m_color(color) {
    // The label takes no mouse events, so clicks reach the widget beneath it.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // It may widen to take the room it is given, but it keeps its one-line height.
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void ElidedLabel::setText(const QString& text) {
    if (text == m_text)
        return;
    m_text = text;
    // The natural width is measured once for each text and serves both the size hint and the check
    // for whether the text fits.
    m_naturalWidth = QFontMetricsF(m_font).horizontalAdvance(text);
    // No widget is −1 wide, so the next shownText() call cuts the text again.
    m_shownForWidth = -1;
    // The size hint follows the text's width, so the layout is told to ask again.
    updateGeometry();
    update();
}

void ElidedLabel::setColor(const QColor& color) {
    if (color == m_color)
        return;
    m_color = color;
    update();
}

void ElidedLabel::setAlignment(Qt::Alignment alignment) {
    // Only the horizontal flags are kept; the paint adds vertical centring itself.
    m_alignment = alignment & Qt::AlignHorizontal_Mask;
    update();
}

QString ElidedLabel::shownText() const {
    if (m_shownForWidth != width()) {
        // Text that fits is shown as is, without the cost of elidedText.
        m_shown = m_naturalWidth <= width()
                      ? m_text
                      : QFontMetricsF(m_font).elidedText(m_text, Qt::ElideRight, width());
        m_shownForWidth = width();
    }
    return m_shown;
}

QSize ElidedLabel::sizeHint() const {
    return {int(std::ceil(m_naturalWidth)), int(std::ceil(QFontMetricsF(m_font).height()))};
}

QSize ElidedLabel::minimumSizeHint() const {
    // A minimum width of 0 lets layouts squeeze the label until it is all ellipsis.
    return {0, sizeHint().height()};
}

void ElidedLabel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setFont(m_font);
    painter.setPen(m_color);
    painter.drawText(rect(), int(m_alignment | Qt::AlignVCenter), Fonts::isolated(shownText()));
}
