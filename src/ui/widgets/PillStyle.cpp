// SPDX-License-Identifier: GPL-3.0-or-later
#include "PillStyle.h"

#include "core/state/Theme.h"
#include "ui/widgets/Fonts.h"
#include "ui/widgets/Symbols.h"

#include <cmath>

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

namespace PillStyle {

// A prominent pill is black text on the accent; any other is white text on the faint control fill.
Colors colors(bool prominent, const QColor& accent) {
    if (prominent)
        return {Qt::black, accent};
    return {Qt::white, Theme::controlFill()};
}

QFont font() {
    // The label face is Inter at 11 px, demibold.
    return Fonts::ui(11, QFont::DemiBold);
}

QSizeF size(QSizeF label) {
    // The padding is added on both sides: a 40 × 14 label makes a 60 × 24 pill.
    return {label.width() + 2 * paddingX, label.height() + 2 * paddingY};
}

namespace {

// Leaves the painter faded while the pill is held, for the label to follow.
void paintCapsule(QPainter& painter, const QRectF& box, const QColor& fill, Press press) {
    // Held opacity multiplies what the painter already has, so a disabled pill (0.4) that is held
    // draws at 0.28.
    painter.setRenderHint(QPainter::Antialiasing);
    if (press == Press::held)
        painter.setOpacity(painter.opacity() * pressedOpacity);
    // Half the box's height as radius makes the ends fully round.
    const double radius = box.height() / 2;
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawRoundedRect(box, radius, radius);
}

} // namespace

void paint(QPainter& painter, const QRectF& box, const Colors& colors, Press press, const QString& text,
           const QFont& font) {
    // Saving first means the opacity, font, pen and hints set here do not leak to the caller.
    painter.save();
    paintCapsule(painter, box, colors.background, press);
    painter.setFont(font);
    painter.setPen(colors.text);
    painter.drawText(box, Qt::AlignCenter, text);
    painter.restore();
}

void paintSymbol(QPainter& painter, const QRectF& box, const Colors& colors, Press press,
                 const QString& symbol, double size) {
    painter.save();
    paintCapsule(painter, box, colors.background, press);
    Symbols::draw(painter, box, symbol, size, colors.text);
    painter.restore();
}

} // namespace PillStyle

PillButton::PillButton(const QString& text, bool prominent, QWidget* parent)
    : QAbstractButton(parent), m_prominent(prominent), m_accent(Theme::amber()) {
    setText(text);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::NoFocus);
}

void PillButton::setSymbol(const QString& symbol) {
    // There is no equality check here; a symbol changes the label to a square, so geometry is
    // updated each time.
    m_symbol = symbol;
    updateGeometry();
    update();
}

void PillButton::setAccent(const QColor& accent) {
    if (accent == m_accent)
        return;
    m_accent = accent;
    update();
}

void PillButton::setProminent(bool prominent) {
    if (prominent == m_prominent)
        return;
    m_prominent = prominent;
    update();
}

QSizeF PillButton::labelSize() const {
    const QFontMetricsF metrics(PillStyle::font());
    // A symbol's label is a square one line of the pill font high, so a line height of 14 gives a
    // 34 × 24 pill.
    if (!m_symbol.isEmpty())
        return {metrics.height(), metrics.height()};
    return {metrics.horizontalAdvance(text()), metrics.height()};
}

QSize PillButton::sizeHint() const {
    const QSizeF size = PillStyle::size(labelSize());
    // The size is rounded up so the pill's fractional size is never cut off.
    return {static_cast<int>(std::ceil(size.width())), static_cast<int>(std::ceil(size.height()))};
}

// Only points inside the capsule press the button; a click in the square corners outside the round
// ends does nothing.
bool PillButton::hitButton(const QPoint& position) const {
    QPainterPath capsule;
    const double radius = height() / 2.0;
    capsule.addRoundedRect(rect(), radius, radius);
    return capsule.contains(position);
}

void PillButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // The disabled fade is set before painting, so a held fade multiplies it.
    if (!isEnabled())
        painter.setOpacity(PillStyle::disabledOpacity);
    const PillStyle::Colors colors = PillStyle::colors(m_prominent, m_accent);
    const PillStyle::Press press = isDown() ? PillStyle::Press::held : PillStyle::Press::released;
    if (!m_symbol.isEmpty()) {
        // The symbol is drawn at 11, the same pixel size as the label font.
        PillStyle::paintSymbol(painter, rect(), colors, press, m_symbol, 11);
        return;
    }
    // Text labels use the pill style's default font.
    PillStyle::paint(painter, rect(), colors, press, text());
}
