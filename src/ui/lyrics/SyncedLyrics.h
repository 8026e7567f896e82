// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ui/lyrics/LyricsScroll.h"

#include <optional>

#include <QTimer>

class Clock;
class Lyrics;
class NowPlaying;

// Timed lyrics that follow the song: the current line large and tinted in
// the middle, sung lines fading above it. Looks four times a second while
// shown; a click on a line seeks to its time.
class SyncedLyrics final : public LyricsScroll {
    Q_OBJECT

public:
    SyncedLyrics(Lyrics& lyrics, NowPlaying& music, const Clock& clock, QWidget* parent = nullptr);

    void setTint(const QColor& tint);
    std::optional<int> index() const { return m_index; }
    bool isTicking() const { return m_tick.isActive(); }

    // Looks up the line for the current position and moves the highlight to it.
    void tick();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    std::optional<int> lookUp() const;
    void relayout();
    void linesChanged();

    Lyrics& m_lyrics;
    NowPlaying& m_music;
    const Clock& m_clock;
    QColor m_tint;
    std::optional<int> m_index;
    QTimer m_tick;
    int m_pressedRow = -1;
};
