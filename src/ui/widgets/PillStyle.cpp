#include "PillStyle.h"

#include "core/state/Theme.h"
#include "ui/widgets/Fonts.h"
#include "ui/widgets/Symbols.h"

#include <cmath>

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

namespace PillStyle {

Colors colors(bool prominent, const QColor& accent) {
    if (prominent)
        return {Qt::black, accent};
    return {Qt::white, QColor::fromRgbF(1, 1, 1, 0.12f)};
}

QFont font() {
    return Fonts::ui(11, QFont::DemiBold);
}

QSizeF size(QSizeF label) {
    return {label.width() + 2 * paddingX, label.height() + 2 * paddingY};
}

} // namespace PillStyle

PillButton::PillButton(const QString& text, bool prominent, QWidget* parent)
    : QAbstractButton(parent), m_prominent(prominent), m_accent(Theme::amber()) {
    setText(text);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::NoFocus);
}

void PillButton::setSymbol(const QString& symbol) {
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

QSizeF PillButton::labelSize() const {
    const QFontMetricsF metrics(PillStyle::font());
    if (!m_symbol.isEmpty())
        return {metrics.height(), metrics.height()};
    return {metrics.horizontalAdvance(text()), metrics.height()};
}

QSize PillButton::sizeHint() const {
    const QSizeF size = PillStyle::size(labelSize());
    return {static_cast<int>(std::ceil(size.width())), static_cast<int>(std::ceil(size.height()))};
}

bool PillButton::hitButton(const QPoint& position) const {
    QPainterPath capsule;
    const double radius = height() / 2.0;
    capsule.addRoundedRect(rect(), radius, radius);
    return capsule.contains(position);
}

void PillButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (isDown())
        painter.setOpacity(PillStyle::pressedOpacity);
    if (!isEnabled())
        painter.setOpacity(PillStyle::disabledOpacity);
    const PillStyle::Colors colors = PillStyle::colors(m_prominent, m_accent);
    const QRectF area = rect();
    const double radius = area.height() / 2;
    painter.setPen(Qt::NoPen);
    painter.setBrush(colors.background);
    painter.drawRoundedRect(area, radius, radius);
    if (!m_symbol.isEmpty()) {
        Symbols::draw(painter, area, m_symbol, 11, colors.text);
        return;
    }
    painter.setFont(PillStyle::font());
    painter.setPen(colors.text);
    painter.drawText(area, Qt::AlignCenter, text());
}
