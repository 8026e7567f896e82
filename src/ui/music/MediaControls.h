// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QWidget>

class ControlButton;
class NowPlaying;
class QGraphicsOpacityEffect;

// Previous, play or pause, and next, sent to the player through the
// now-playing model. Faded and disabled while no song is there.
class MediaControls final : public QWidget {
    Q_OBJECT

public:
    struct Sizes {
        double side;   // previous and next
        double middle; // play and pause
        int spacing;
    };

    MediaControls(NowPlaying& music, Sizes sizes, QWidget* parent = nullptr);

    ControlButton& previous() const { return *m_previous; }
    ControlButton& playPause() const { return *m_playPause; }
    ControlButton& next() const { return *m_next; }

private:
    void sync();

    NowPlaying& m_music;
    ControlButton* m_previous;
    ControlButton* m_playPause;
    ControlButton* m_next;
    QGraphicsOpacityEffect* m_fade;
};
