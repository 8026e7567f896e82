// SPDX-License-Identifier: GPL-3.0-or-later
#include "SettingRow.h"

#include "core/state/Theme.h"
#include "ui/widgets/Fonts.h"

#include <algorithm>
#include <cmath>

#include <QFontMetricsF>
#include <QPainter>

namespace AccentSwitch {

namespace {

QColor mix(const QColor& from, const QColor& to, double amount) {
    const double t = std::clamp(amount, 0.0, 1.0);
    const auto between = [t](float a, float b) { return static_cast<float>(a + (b - a) * t); };
    return QColor::fromRgbF(between(from.redF(), to.redF()), between(from.greenF(), to.greenF()),
                            between(from.blueF(), to.blueF()), between(from.alphaF(), to.alphaF()));
}

} // namespace

// The track fades from Theme::white(0.16) to the accent and the knob from Theme::white(0.8) to
// black, both driven by the same knob position, so the colours move with the knob.
Colors colors(double position, const QColor& accent) {
    return {mix(Theme::white(0.16f), accent, position), mix(Theme::white(0.8f), Qt::black, position)};
}

void paint(QPainter& painter, const QRectF& box, double position, const QColor& accent) {
    const Colors look = colors(position, accent);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(look.track);
    // A corner radius of half the height turns the rounded rectangle into a capsule with fully
    // round ends.
    const double radius = box.height() / 2;
    painter.drawRoundedRect(box, radius, radius);
    // The spring may carry the knob a little past either end; it stays on the track.
    const double travel = box.width() - knobDiameter - 2 * knobPadding;
    const double x = box.left() + knobPadding + travel * std::clamp(position, 0.0, 1.0);
    painter.setBrush(look.knob);
    painter.drawEllipse(QRectF(x, box.center().y() - knobDiameter / 2, knobDiameter, knobDiameter));
    painter.restore();
}

} // namespace AccentSwitch

// The knob channel starts at 0, which matches the unchecked state that setCheckable leaves the
// button in.
SettingRow::SettingRow(const QString& title, QWidget* parent)
    : QAbstractButton(parent), m_accent(Theme::amber()) {
    setText(title);
    setCheckable(true);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::NoFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // Every change of the checked state moves the knob, whether it came from a click or from
    // setChecked in code.
    connect(this, &QAbstractButton::toggled, this, &SettingRow::valueChanged);
    // Each spring step only schedules a repaint; paintEvent reads the knob's current value.
    connect(&m_knob, &SpringAnimator::stepped, this, qOverload<>(&QWidget::update));
}

QFont SettingRow::titleFont() {
    return Fonts::ui(12, QFont::Medium);
}

// Setting the same accent again skips the repaint.
void SettingRow::setAccent(const QColor& accent) {
    if (accent == m_accent)
        return;
    m_accent = accent;
    update();
}

void SettingRow::valueChanged(bool on) {
    // A row nobody sees has nothing to animate.
    if (!isVisible()) {
        // Snapping the knob means a row that is shown later already sits at its value instead of
        // sliding in. The update is still queued so the next paint uses it.
        m_knob.jumpTo(0, on ? 1 : 0);
        update();
        return;
    }
    // On a visible row the current velocity is kept, so a second toggle mid-slide bends the knob
    // back smoothly.
    m_knob.animateTo(0, on ? 1 : 0, AccentSwitch::spring);
}

QSize SettingRow::sizeHint() const {
    const QFontMetricsF metrics(titleFont());
    // Width is the title's advance, plus the 8 spacing, plus the 30-wide switch. Height is
    // whichever is taller of the font line and the 18-high switch. Both are rounded up so
    // fractional metrics never clip.
    const double width = metrics.horizontalAdvance(text()) + spacing + AccentSwitch::size.width();
    const double height = std::max(metrics.height(), AccentSwitch::size.height());
    return {static_cast<int>(std::ceil(width)), static_cast<int>(std::ceil(height))};
}

QSize SettingRow::minimumSizeHint() const {
    // The title gives way to an ellipsis in a narrow column.
    return {static_cast<int>(AccentSwitch::size.width()), sizeHint().height()};
}

void SettingRow::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // The opacity is set before anything is drawn, so both the switch and the title fade when the
    // row is disabled.
    if (!isEnabled())
        painter.setOpacity(AccentSwitch::disabledOpacity);
    const QSizeF switchSize = AccentSwitch::size;
    // The switch is pinned to the row's right edge and centred vertically.
    const QRectF track(width() - switchSize.width(), (height() - switchSize.height()) / 2, switchSize.width(),
                       switchSize.height());
    AccentSwitch::paint(painter, track, m_knob.value(0), m_accent);

    const QFont font = titleFont();
    // The title gets whatever lies left of the switch minus the spacing. The width is clamped at 0
    // so a row narrower than the switch gives an empty label rather than a negative width.
    const QRectF label(0, 0, std::max(0.0, track.left() - spacing), height());
    painter.setFont(font);
    painter.setPen(Qt::white);
    const QString shown = QFontMetricsF(font).elidedText(text(), Qt::ElideRight, label.width());
    painter.drawText(label, Qt::AlignLeft | Qt::AlignVCenter, shown);
}
