// SPDX-License-Identifier: GPL-3.0-or-later
#include "MediaControls.h"

#include "core/nowplaying/NowPlaying.h"
#include "ui/music/MusicText.h"
#include "ui/widgets/ControlButton.h"

#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>

// Each button's action captures the model by reference, so the model must outlive these controls.
// The buttons are children of this widget and are deleted with it.
MediaControls::MediaControls(NowPlaying& music, Sizes sizes, QWidget* parent)
    : QWidget(parent), m_music(music),
      m_previous(new ControlButton(
          QStringLiteral("backward.fill"), sizes.side, [&music] { music.previous(); }, this)),
      m_playPause(new ControlButton(
          QStringLiteral("play.fill"), sizes.middle, [&music] { music.toggle(); }, this)),
      m_next(new ControlButton(
          QStringLiteral("forward.fill"), sizes.side, [&music] { music.next(); }, this)),
      m_fade(new QGraphicsOpacityEffect(this)) {
    m_previous->setToolTip(QStringLiteral("Previous"));
    m_next->setToolTip(QStringLiteral("Next"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(sizes.spacing);
    // The stretches on both sides keep the three buttons together as a group in the middle,
    // however wide the row grows.
    row->addStretch();
    row->addWidget(m_previous);
    row->addWidget(m_playPause);
    row->addWidget(m_next);
    row->addStretch();
    setGraphicsEffect(m_fade);
    // Title and playing state are the only model values sync reads, so these two signals keep it
    // current; the sync call below sets the first state.
    connect(&music, &NowPlaying::titleChanged, this, &MediaControls::sync);
    connect(&music, &NowPlaying::isPlayingChanged, this, &MediaControls::sync);
    sync();
}

void MediaControls::sync() {
    m_playPause->setIcon(m_music.isPlaying() ? QStringLiteral("pause.fill") : QStringLiteral("play.fill"));
    m_playPause->setToolTip(m_music.isPlaying() ? QStringLiteral("Pause") : QStringLiteral("Play"));
    // An empty title disables and fades the whole row, not just one button, so no button can act
    // while nothing plays.
    const bool enabled = MusicText::controlsEnabled(m_music.title());
    setEnabled(enabled);
    // The opacity effect draws through an offscreen picture; only pay for it while faded.
    m_fade->setOpacity(enabled ? 1.0 : MusicText::disabledOpacity);
    m_fade->setEnabled(!enabled);
}
