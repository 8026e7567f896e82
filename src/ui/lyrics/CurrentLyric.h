// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/lyrics/LyricLine.h"
#include "platform/Clock.h"

#include <optional>

#include <QColor>
#include <QList>
#include <QString>
#include <QTimer>
#include <QVariantAnimation>
#include <QWidget>

class Lyrics;
class NowPlaying;

// The one line of timed lyrics that follows the song, under the closed notch
// and in the music card. It keeps only the index of the line it shows and
// looks again four times a second while it is on screen.
class CurrentLyric final : public QWidget {
    Q_OBJECT

public:
    static constexpr double tickInterval = 0.25;
    static constexpr double transitionSeconds = 0.25;
    // How far a line travels as it comes in from below or leaves upwards.
    static constexpr double transitionRise = 5;

    CurrentLyric(const NowPlaying& music, const Lyrics& lyrics, const Clock& clock, double size, QColor color,
                 QWidget* parent = nullptr);

    // The words of the line at this index; "♪" for no line, an index outside
    // the list or a line without words.
    static QString lineText(const QList<LyricLine>& lines, std::optional<int> index);

    std::optional<int> index() const { return m_index; }
    QString text() const;
    void setAlignment(Qt::Alignment alignment);
    // The music card follows the album colour as it changes.
    void setColor(const QColor& color);

    // Looks up the line for the current position and switches to it when it differs.
    void tick();

    QSize sizeHint() const override;

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    std::optional<int> lookUp() const;
    void drawLine(QPainter& painter, const QString& text, double offset, double opacity);

    const NowPlaying& m_music;
    const Lyrics& m_lyrics;
    const Clock& m_clock;
    QFont m_font;
    QColor m_color;
    Qt::Alignment m_alignment = Qt::AlignCenter;
    std::optional<int> m_index;
    std::optional<QString> m_leaving; // the line on its way out while a change animates
    QTimer m_tick;
    QVariantAnimation m_transition;
};
