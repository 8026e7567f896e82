// SPDX-License-Identifier: GPL-3.0-or-later
#include "CurrentLyric.h"

#include "core/lyrics/Lyrics.h"
#include "core/nowplaying/NowPlaying.h"
#include "ui/widgets/Fonts.h"

#include <QEasingCurve>
#include <QFontMetricsF>
#include <QPainter>

namespace {

// The standard ease-out timing curve.
QEasingCurve easeOut() {
    // Control points (0, 0) and (0.58, 1) make the line start fast and settle slowly into place.
    QEasingCurve curve(QEasingCurve::BezierSpline);
    curve.addCubicBezierSegment(QPointF(0, 0), QPointF(0.58, 1), QPointF(1, 1));
    return curve;
}

} // namespace

CurrentLyric::CurrentLyric(const NowPlaying& music, const Lyrics& lyrics, const Clock& clock, double size,
                           QColor color, QWidget* parent)
    : QWidget(parent), m_music(music), m_lyrics(lyrics), m_clock(clock),
      m_font(Fonts::ui(size, QFont::Medium)), m_color(color) {
    // 0.25 s becomes 250 ms; a precise timer keeps line changes close to the song's position.
    m_tick.setInterval(int(tickInterval * 1000));
    m_tick.setTimerType(Qt::PreciseTimer);
    connect(&m_tick, &QTimer::timeout, this, &CurrentLyric::tick);

    m_transition.setStartValue(0.0);
    m_transition.setEndValue(1.0);
    m_transition.setDuration(int(transitionSeconds * 1000));
    m_transition.setEasingCurve(easeOut());
    connect(&m_transition, &QVariantAnimation::valueChanged, this, qOverload<>(&QWidget::update));
    // Once the animation ends the outgoing line is dropped, so paint draws only the current one.
    connect(&m_transition, &QVariantAnimation::finished, this, [this] {
        m_leaving.reset();
        update();
    });
    // New lines under the same index show at once; the index itself waits for the tick.
    connect(&lyrics, &Lyrics::changed, this, qOverload<>(&QWidget::update));
}

QString CurrentLyric::lineText(const QList<LyricLine>& lines, std::optional<int> index) {
    // Every bad case gives the note: no index, a negative one, one past the end, or a line without
    // words.
    if (!index || *index < 0 || *index >= lines.size() || lines[*index].text.isEmpty())
        return QStringLiteral("♪");
    return lines[*index].text;
}

QString CurrentLyric::text() const {
    return lineText(m_lyrics.lines(), m_index);
}

void CurrentLyric::setAlignment(Qt::Alignment alignment) {
    // Only the horizontal bits are kept, since drawLine always adds AlignVCenter.
    m_alignment = alignment & Qt::AlignHorizontal_Mask;
    update();
}

void CurrentLyric::setColor(const QColor& color) {
    if (color == m_color)
        return;
    m_color = color;
    update();
}

std::optional<int> CurrentLyric::lookUp() const {
    return m_lyrics.index(m_music.elapsed(m_clock.now()));
}

void CurrentLyric::tick() {
    const std::optional<int> index = lookUp();
    // An unchanged index starts no transition, so ticking every 250 ms doesn't restart the
    // animation.
    if (index == m_index)
        return;
    // The old text is taken before m_index changes, since text() reads the index.
    m_leaving = text();
    m_index = index;
    // Stop and start restart from 0 even mid-change; the line that was arriving becomes the one
    // leaving.
    m_transition.stop();
    m_transition.start();
    update();
}

QSize CurrentLyric::sizeHint() const {
    const QFontMetricsF metrics(m_font);
    // The +1 makes up for the fractions that int drops from the advance and the height.
    return QSize(int(metrics.horizontalAdvance(text())) + 1, int(metrics.height()) + 1);
}

void CurrentLyric::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Reappearing shows the right line at once, without a transition.
    m_transition.stop();
    m_leaving.reset();
    m_index = lookUp();
    m_tick.start();
}

void CurrentLyric::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    m_tick.stop();
    m_transition.stop();
    m_leaving.reset();
}

void CurrentLyric::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setFont(m_font);
    const bool moving = m_transition.state() == QAbstractAnimation::Running;
    // At rest the progress is 1, so the current line sits at offset 0 and full opacity.
    const double progress = moving ? m_transition.currentValue().toDouble() : 1.0;
    if (moving && m_leaving)
        drawLine(painter, *m_leaving, -transitionRise * progress, 1 - progress);
    drawLine(painter, text(), transitionRise * (1 - progress), progress);
}

void CurrentLyric::drawLine(QPainter& painter, const QString& text, double offset, double opacity) {
    const QFontMetricsF metrics(m_font);
    // Long lines are cut to the widget's width with a trailing ellipsis, so they stay on one row.
    const QString shown = metrics.elidedText(text, Qt::ElideRight, width());
    painter.setOpacity(opacity);
    painter.setPen(m_color);
    painter.drawText(QRectF(rect()).translated(0, offset), int(m_alignment | Qt::AlignVCenter), shown);
}
