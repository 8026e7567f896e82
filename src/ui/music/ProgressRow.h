// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <optional>

#include <QColor>
#include <QTimer>
#include <QVariantAnimation>
#include <QWidget>

class Clock;
class NowPlaying;

// The song's progress bar with its two times. Dragging the bar (or clicking
// it) moves the times with the pointer and seeks once, on release, to where
// the pointer let go.
class ProgressRow final : public QWidget {
    Q_OBJECT

public:
    static constexpr double barAreaHeight = 12;
    static constexpr double barHeight = 5;
    static constexpr double draggingBarHeight = 7;
    static constexpr double smallestFill = 5;
    static constexpr double spacing = 3;
    static constexpr int refreshMilliseconds = 500;
    static constexpr int emphasisMilliseconds = 150;

    ProgressRow(NowPlaying& music, const Clock& clock, QWidget* parent = nullptr);

    void setTint(const QColor& tint);
    std::optional<double> dragFraction() const { return m_dragFraction; }

    // Position text: whole seconds rounded down, "m:ss" below an hour, "h:mm:ss" from there on.
    static QString clock(double seconds);
    // The share of the song the bar fills: the drag while there is one, else the position.
    static double fraction(std::optional<double> drag, double position, double duration);
    static QString elapsedText(double fraction, double duration);
    static QString remainingText(double fraction, double duration);
    // Where a pointer at x over a bar this wide points; nothing for a song without a length.
    static std::optional<double> dragFractionAt(double x, double width, double duration);
    static double fillWidth(double barWidth, double fraction);

    // Whether the fill and the two times show: only while there is a song.
    bool showsPosition() const;
    double currentFraction() const;
    QString currentElapsedText() const;
    QString currentRemainingText() const;
    QRectF barArea() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void drag(double x);
    void emphasise(bool dragging);

    NowPlaying& m_music;
    const Clock& m_clock;
    QColor m_tint;
    std::optional<double> m_dragFraction;
    QTimer m_refresh;
    QVariantAnimation m_emphasis;
};
