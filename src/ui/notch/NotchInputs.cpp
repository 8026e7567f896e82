// SPDX-License-Identifier: GPL-3.0-or-later
#include "NotchInputs.h"

#include "core/Models.h"

// Folds every listed model signal into the one `changed`, so a view re-reads all it shows instead
// of tracking which model moved. The models and the clock are held by reference and must outlive
// this object.
NotchInputs::NotchInputs(const NotchSources& sources, const Clock& clock, QObject* parent)
    : QObject(parent), m_sources(sources), m_clock(clock) {
    NotchState& state = sources.state;
    // With this object as the context, each connection is dropped when it is destroyed.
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
    // The timer, lyrics and keyboard lock publish one coarse signal each, while the state and
    // music publish one per property.
    connect(&sources.timer, &TimerModel::changed, this, notify);
    connect(&sources.music, &NowPlaying::titleChanged, this, notify);
    connect(&sources.music, &NowPlaying::artistChanged, this, notify);
    connect(&sources.music, &NowPlaying::isPlayingChanged, this, notify);
    connect(&sources.music, &NowPlaying::artworkChanged, this, notify);
    connect(&sources.lyrics, &Lyrics::changed, this, notify);
    connect(&sources.keys, &KeyboardLock::changed, this, notify);
}

Instant NotchInputs::now() const {
    return m_clock.now();
}

// Computed on each call from the current model values; nothing is cached between `changed`
// signals.
Live NotchInputs::live() const {
    return Models::liveOf(m_sources.state, m_sources.music, m_sources.timer, m_sources.keys,
                          m_sources.lyrics);
}

// A value copy, so a view reads title, artist, artwork, play state and tint as one set.
MusicValues NotchInputs::music() const {
    const NowPlaying& music = m_sources.music;
    return {music.title(), music.artist(), music.artwork(), music.isPlaying(), music.artTint()};
}

bool NotchInputs::keysLocked() const {
    return m_sources.keys.isLocked();
}

double NotchInputs::keysRemaining(Instant at) const {
    return m_sources.keys.remaining(at);
}

QColor NotchInputs::tint() const {
    return Models::tintOf(m_sources.state, m_sources.music);
}
