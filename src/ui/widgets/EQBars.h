// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <array>
#include <vector>

#include <QColor>
#include <QTimer>
#include <QWidget>

class Clock;

// Four level bars that move with the music: redrawn 24 times a second while
// playing and visible, standing still and short while paused.
class EQBars final : public QWidget {
    Q_OBJECT

public:
    static constexpr double frameHeight = 14;
    static constexpr double barWidth = 2.5;
    static constexpr double barGap = 2.5;
    static constexpr double pausedHeight = 3.5;
    static constexpr int framesPerSecond = 24;

    // The bars move with the clock the notch is given, so one moment always looks the same.
    EQBars(std::vector<double> speeds, std::vector<double> phases, const Clock& clock,
           QWidget* parent = nullptr);

    void setColor(const QColor& color);
    void setPlaying(bool playing);
    bool isPlaying() const { return m_playing; }
    bool isTicking() const { return m_timer.isActive(); }

    // Heights of the four bars at time t (seconds since 2001-01-01 00:00 UTC).
    static std::array<double, 4> heights(double t, bool playing, const std::vector<double>& speeds,
                                         const std::vector<double>& phases);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void updateTicking();

    std::vector<double> m_speeds;
    std::vector<double> m_phases;
    const Clock& m_clock;
    QColor m_color = Qt::white;
    bool m_playing = false;
    QTimer m_timer;
};
