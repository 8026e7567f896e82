// SPDX-License-Identifier: GPL-3.0-or-later
#include "EQBars.h"

#include "platform/Clock.h"

#include <cmath>

#include <QPainter>

namespace {

// The reference date of the bars' phase: 2001-01-01 00:00 UTC in Unix seconds.
constexpr double referenceDate = 978307200.0;

} // namespace

// The timer is not started here; updateTicking starts it only once the bars are both playing and
// visible.
EQBars::EQBars(std::vector<double> speeds, std::vector<double> phases, const Clock& clock, QWidget* parent)
    : QWidget(parent), m_speeds(std::move(speeds)), m_phases(std::move(phases)), m_clock(clock) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // Integer division gives 41 ms, which is close to 24 frames a second.
    m_timer.setInterval(1000 / framesPerSecond);
    // qOverload picks update() with no arguments out of QWidget's overloads.
    connect(&m_timer, &QTimer::timeout, this, qOverload<>(&QWidget::update));
}

QSize EQBars::sizeHint() const {
    // Four bars and three gaps: 4 × 2.5 + 3 × 2.5 = 17.5, rounded up to 18 wide and 14 high.
    return {static_cast<int>(std::ceil(4 * barWidth + 3 * barGap)), static_cast<int>(frameHeight)};
}

void EQBars::setColor(const QColor& color) {
    if (color == m_color)
        return;
    m_color = color;
    update();
}

void EQBars::setPlaying(bool playing) {
    if (playing == m_playing)
        return;
    m_playing = playing;
    updateTicking();
    update();
}

std::array<double, 4> EQBars::heights(double t, bool playing, const std::vector<double>& speeds,
                                      const std::vector<double>& phases) {
    std::array<double, 4> result;
    for (std::size_t i = 0; i < result.size(); ++i) {
        // A bar with no speed or phase stands at the paused height, as every bar does while
        // paused.
        if (!playing || i >= speeds.size() || i >= phases.size()) {
            result[i] = pausedHeight;
            continue;
        }
        // The height swings between 30% and 100% of the frame, from 4.2 to 14. Where the sine is 0
        // a bar is 4.2 high.
        result[i] = frameHeight * (0.3 + 0.7 * std::abs(std::sin(t * speeds[i] + phases[i])));
    }
    return result;
}

void EQBars::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(m_color);
    // The phase comes from the given clock, so two bars drawn at the same moment match.
    const auto bars = heights(m_clock.now() - referenceDate, m_playing, m_speeds, m_phases);
    const double total = 4 * barWidth + 3 * barGap;
    // The bars are centred in the widget: in a width of 30, the first starts at (30 − 17.5) / 2 =
    // 6.25.
    double x = (width() - total) / 2;
    const double middle = height() / 2.0;
    for (const double h : bars) {
        // The radius is half the bar's width, so each bar has fully round ends.
        painter.drawRoundedRect(QRectF(x, middle - h / 2, barWidth, h), barWidth / 2, barWidth / 2);
        x += barWidth + barGap;
    }
}

void EQBars::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // The base handler runs first so isVisible already reflects the show when the timer is
    // re-checked.
    updateTicking();
}

void EQBars::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    updateTicking();
}

void EQBars::updateTicking() {
    // The timer runs only when playing and visible, so hidden bars spend no repaints.
    if (m_playing && isVisible())
        m_timer.start();
    else
        m_timer.stop();
}
