// SPDX-License-Identifier: GPL-3.0-or-later
#include "NotchInputs.h"

#include "core/Models.h"

#include <QDateTime>

NotchInputs::NotchInputs(const NotchModels& models, QObject* parent) : QObject(parent), m_models(models) {
    NotchState& state = models.state;
    const auto notify = [this] { emit changed(); };
    connect(&state, &NotchState::isOpenChanged, this, notify);
    connect(&state, &NotchState::tabChanged, this, notify);
    connect(&state, &NotchState::peekChanged, this, notify);
    connect(&state, &NotchState::notchSizeChanged, this, notify);
    connect(&state, &NotchState::showMusicChanged, this, notify);
    connect(&state, &NotchState::lyricsOnChanged, this, notify);
    connect(&state, &NotchState::lyricsBelowChanged, this, notify);
    connect(&state, &NotchState::artColorChanged, this, notify);
    connect(&state, &NotchState::accentNameChanged, this, notify);
    connect(&state, &NotchState::quietChanged, this, notify);
    connect(&models.timer, &TimerModel::changed, this, notify);
    connect(&models.music, &NowPlaying::titleChanged, this, notify);
    connect(&models.music, &NowPlaying::artistChanged, this, notify);
    connect(&models.music, &NowPlaying::isPlayingChanged, this, notify);
    connect(&models.music, &NowPlaying::artworkChanged, this, notify);
    connect(&models.lyrics, &Lyrics::changed, this, notify);
    connect(&models.keys, &KeyboardLock::changed, this, notify);
}

Instant NotchInputs::now() const {
    if (m_clock)
        return m_clock->now();
    return QDateTime::currentMSecsSinceEpoch() / 1000.0;
}

Live NotchInputs::live() const {
    return Models::liveOf(m_models.state, m_models.music, m_models.timer, m_models.keys, m_models.lyrics);
}

MusicValues NotchInputs::music() const {
    const NowPlaying& music = m_models.music;
    return {music.title(), music.artist(), music.artwork(), music.isPlaying(), music.artTint()};
}

bool NotchInputs::keysLocked() const {
    return m_models.keys.isLocked();
}

double NotchInputs::keysRemaining(Instant at) const {
    return m_models.keys.remaining(at);
}

QColor NotchInputs::tint() const {
    return Models::tintOf(m_models.state, m_models.music);
}
