// SPDX-License-Identifier: GPL-3.0-or-later
#include "ProgressRow.h"

#include "core/nowplaying/NowPlaying.h"
#include "core/state/Theme.h"
#include "platform/Clock.h"
#include "ui/widgets/Fonts.h"

#include <algorithm>
#include <cmath>

#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>

namespace {

QFont timeFont() {
    return Fonts::ui(10, QFont::Medium);
}

// The control points (0.58, 1) and (1, 1) make the motion start fast and settle slowly, so the bar
// grows quickly under the finger.
QEasingCurve easeOut() {
    QEasingCurve curve(QEasingCurve::BezierSpline);
    curve.addCubicBezierSegment(QPointF(0, 0), QPointF(0.58, 1), QPointF(1, 1));
    return curve;
}

} // namespace

ProgressRow::ProgressRow(NowPlaying& music, const Clock& clock, QWidget* parent)
    : QWidget(parent), m_music(music), m_clock(clock), m_tint(Theme::amber()) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setCursor(Qt::PointingHandCursor);
    // Elapsed time is computed from the clock at paint time, so this repaint every 500 ms advances
    // the times between position signals.
    m_refresh.setInterval(refreshMilliseconds);
    connect(&m_refresh, &QTimer::timeout, this, qOverload<>(&QWidget::update));
    connect(&music, &NowPlaying::positionChanged, this, qOverload<>(&QWidget::update));
    connect(&music, &NowPlaying::durationChanged, this, qOverload<>(&QWidget::update));
    m_emphasis.setDuration(emphasisMilliseconds);
    m_emphasis.setEasingCurve(easeOut());
    m_emphasis.setStartValue(0.0);
    // With start and end both 0, the animation reads 0 before any drag, which means the bar starts
    // at its resting height.
    m_emphasis.setEndValue(0.0);
    connect(&m_emphasis, &QVariantAnimation::valueChanged, this, qOverload<>(&QWidget::update));
}

void ProgressRow::setTint(const QColor& tint) {
    // The music card calls this on every sync, so an unchanged tint is skipped to avoid a repaint.
    if (tint == m_tint)
        return;
    m_tint = tint;
    update();
}

// Negative input counts as 0, and fractions of a second are dropped. For 3725.9: whole is 3725,
// hours 1, minutes 2, rest 5, giving "1:02:05". For 65 the result is "1:05".
QString ProgressRow::clock(double seconds) {
    const long long whole = static_cast<long long>(std::floor(std::max(0.0, seconds)));
    const long long hours = whole / 3600;
    const long long minutes = whole / 60 % 60;
    const long long rest = whole % 60;
    if (hours > 0)
        return QString::asprintf("%lld:%02lld:%02lld", hours, minutes, rest);
    return QString::asprintf("%lld:%02lld", minutes, rest);
}

// A drag wins even while the length is unknown. Without a drag, a zero or negative duration gives
// 0, and a position past the end is held at 1.
double ProgressRow::fraction(std::optional<double> drag, double position, double duration) {
    if (drag)
        return std::clamp(*drag, 0.0, 1.0);
    if (duration <= 0)
        return 0;
    return std::clamp(position / duration, 0.0, 1.0);
}

QString ProgressRow::elapsedText(double fraction, double duration) {
    return clock(duration > 0 ? fraction * duration : 0);
}

// Example: fraction 0.25 of 200 leaves 150 seconds, shown as "-2:30". Unknown lengths show "--:--"
// instead of a time.
QString ProgressRow::remainingText(double fraction, double duration) {
    if (duration <= 0)
        return QStringLiteral("--:--");
    return QLatin1Char('-') + clock((1 - fraction) * duration);
}

// Pointers beyond either end clamp to the bar's ends. Over a 200-wide bar, x = -10 gives 0, x =
// 250 gives 1, and x = 50 gives 0.25.
std::optional<double> ProgressRow::dragFractionAt(double x, double width, double duration) {
    if (duration <= 0 || width <= 0)
        return std::nullopt;
    return std::clamp(x / width, 0.0, 1.0);
}

// The 5-pixel minimum keeps a visible rounded nub at the start even at fraction 0.
double ProgressRow::fillWidth(double barWidth, double fraction) {
    return std::max(smallestFill, barWidth * fraction);
}

// The playing position comes from the model's elapsed time at the clock's current moment, not from
// the last position signal alone.
double ProgressRow::currentFraction() const {
    return fraction(m_dragFraction, m_music.elapsed(m_clock.now()), m_music.duration());
}

QString ProgressRow::currentElapsedText() const {
    return elapsedText(currentFraction(), m_music.duration());
}

QString ProgressRow::currentRemainingText() const {
    return remainingText(currentFraction(), m_music.duration());
}

bool ProgressRow::showsPosition() const {
    return !m_music.title().isEmpty();
}

QRectF ProgressRow::barArea() const {
    return {0, 0, double(width()), barAreaHeight};
}

QSize ProgressRow::sizeHint() const {
    return {200, int(std::ceil(barAreaHeight + spacing + QFontMetricsF(timeFont()).height()))};
}

void ProgressRow::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF area = barArea();
    const double emphasis = m_emphasis.currentValue().toDouble();
    // Emphasis runs from 0 to 1 and blends the bar height from 5 to 7 while dragging. At 0.5 the
    // height is 6.
    const double height = barHeight + (draggingBarHeight - barHeight) * emphasis;
    // The track is centred vertically in the 12-high bar area, so growing while dragging spreads
    // the bar evenly up and down.
    const QRectF track(area.left(), area.center().y() - height / 2, area.width(), height);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor::fromRgbF(1, 1, 1, 0.14f));
    painter.drawRoundedRect(track, height / 2, height / 2);
    // With nothing playing there is no place in a song to show: the empty track alone.
    if (!showsPosition())
        return;
    const double value = currentFraction();
    QRectF fill = track;
    // The cap keeps the 5-pixel minimum from spilling past a track narrower than that.
    fill.setWidth(std::min(track.width(), fillWidth(track.width(), value)));
    painter.setBrush(m_tint);
    painter.drawRoundedRect(fill, height / 2, height / 2);

    const QFont font = timeFont();
    const QFontMetricsF metrics(font);
    // The times sit below the bar area: their baseline is 12 + 3 plus the font's ascent.
    const double baseline = barAreaHeight + spacing + metrics.ascent();
    painter.setPen(Theme::dim());
    const double duration = m_music.duration();
    Fonts::drawTabular(painter, QPointF(0, baseline), font, elapsedText(value, duration));
    const QString right = remainingText(value, duration);
    // The remaining time is right-aligned by measuring its tabular width and starting it that far
    // from the right edge.
    Fonts::drawTabular(painter, QPointF(width() - Fonts::tabularWidth(font, right), baseline), font, right);
}

// A pointer is ignored while the song has no length or the widget has no width. The first accepted
// position starts the grow animation; later ones only move the drag.
void ProgressRow::drag(double x) {
    const std::optional<double> at = dragFractionAt(x, width(), m_music.duration());
    if (!at)
        return;
    if (!m_dragFraction)
        emphasise(true);
    m_dragFraction = at;
    update();
}

// Restarting from the current value lets a reversal mid-animation continue from the present height
// instead of jumping.
void ProgressRow::emphasise(bool dragging) {
    const double from = m_emphasis.currentValue().toDouble();
    m_emphasis.stop();
    m_emphasis.setStartValue(from);
    m_emphasis.setEndValue(dragging ? 1.0 : 0.0);
    m_emphasis.start();
}

void ProgressRow::mousePressEvent(QMouseEvent* event) {
    // Ignored presses pass on to the parent. Only a left press inside the bar area starts a drag;
    // the times below do not.
    if (event->button() != Qt::LeftButton || !showsPosition() || !barArea().contains(event->position())) {
        event->ignore();
        return;
    }
    drag(event->position().x());
}

void ProgressRow::mouseMoveEvent(QMouseEvent* event) {
    // Motion counts only after a press has started a drag. Moves with the button held that began
    // elsewhere do nothing.
    if (!(event->buttons() & Qt::LeftButton) || !m_dragFraction)
        return;
    drag(event->position().x());
}

void ProgressRow::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton)
        return;
    // The drop point counts even when no motion reported it.
    if (m_dragFraction)
        drag(event->position().x());
    // The drop point is copied before the state is cleared, so the seek below still uses it and
    // any repaint already shows the live position.
    const std::optional<double> dropped = m_dragFraction;
    m_dragFraction.reset();
    if (!dropped)
        return;
    emphasise(false);
    const double duration = m_music.duration();
    // The seek goes to the same units as duration: dropping at 0.5 of a 180 length seeks to 90.
    if (duration > 0)
        m_music.seek(*dropped * duration);
    update();
}

void ProgressRow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    m_refresh.start();
}

void ProgressRow::hideEvent(QHideEvent* event) {
    // Hiding ends any drag without seeking, so a release that never arrives cannot leave a stale
    // drag for the next showing.
    QWidget::hideEvent(event);
    m_refresh.stop();
    m_dragFraction.reset();
}
