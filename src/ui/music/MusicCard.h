// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QWidget>

class ArtView;
class Clock;
class CurrentLyric;
class ElidedLabel;
class Lyrics;
class MediaControls;
class NotchState;
class NowPlaying;
class ProgressRow;
class QAbstractButton;
class QGraphicsDropShadowEffect;

// The left half of the home tab: the playing song's cover (a click raises the
// player), title, artist, the current lyric line when there is one, the
// progress row and the media buttons.
class MusicCard final : public QWidget {
    Q_OBJECT

public:
    static constexpr int coverSize = 120;
    static constexpr double coverRadius = 17;
    static constexpr int columnHeight = 124;
    static constexpr int spacing = 14;

    MusicCard(NowPlaying& music, Lyrics& lyrics, NotchState& state, const Clock& clock,
              QWidget* parent = nullptr);

    QAbstractButton& cover() const { return *m_cover; }
    ElidedLabel& title() const { return *m_title; }
    ElidedLabel& subtitle() const { return *m_subtitle; }
    CurrentLyric& lyricLine() const { return *m_lyric; }
    ProgressRow& progress() const { return *m_progress; }
    MediaControls& controls() const { return *m_controls; }
    // Whether the cover casts its tinted shadow (only a real cover does).
    bool coverCastsShadow() const;

private:
    void sync();

    NowPlaying& m_music;
    Lyrics& m_lyrics;
    NotchState& m_state;
    QAbstractButton* m_cover;
    ArtView* m_art;
    QGraphicsDropShadowEffect* m_shadow;
    ElidedLabel* m_title;
    ElidedLabel* m_subtitle;
    CurrentLyric* m_lyric;
    ProgressRow* m_progress;
    MediaControls* m_controls;
};
