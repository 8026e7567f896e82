// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ui/lyrics/LyricsViews.h"

#include <QWidget>

class ArtView;
class Clock;
class ElidedLabel;
class Lyrics;
class MediaControls;
class NotchState;
class NowPlaying;
class PillButton;
class PlainLyrics;
class QLabel;
class SyncedLyrics;

// The lyrics tab: the song with its buttons on the left, and on the right
// its timed words, its untimed words, or a message saying why there are none.
class LyricsTab final : public QWidget {
    Q_OBJECT

public:
    LyricsTab(NowPlaying& music, Lyrics& lyrics, NotchState& state, const Clock& clock,
              QWidget* parent = nullptr);

    LyricsViews::Pane pane() const;
    SyncedLyrics& synced() const { return *m_synced; }
    PlainLyrics& plain() const { return *m_plain; }
    // The message pane's text, and its two buttons (shown while lyrics are off).
    QString messageText() const;
    QWidget& message() const { return *m_message; }
    PillButton& turnOnButton() const { return *m_turnOn; }
    PillButton& privacyButton() const { return *m_privacy; }
    PillButton& retryButton() const { return *m_retry; }
    MediaControls& controls() const { return *m_controls; }

private:
    void sync();

    NowPlaying& m_music;
    Lyrics& m_lyrics;
    NotchState& m_state;
    ArtView* m_art;
    ElidedLabel* m_title;
    ElidedLabel* m_artist;
    MediaControls* m_controls;
    QWidget* m_message;
    QLabel* m_messageText;
    QWidget* m_messageButtons;
    PillButton* m_turnOn;
    PillButton* m_privacy;
    PillButton* m_retry;
    SyncedLyrics* m_synced;
    PlainLyrics* m_plain;
};
