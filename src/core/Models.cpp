// SPDX-License-Identifier: GPL-3.0-or-later
#include "Models.h"

// Members are built in their declaration order in the header, so state exists before calendar
// takes a reference to it; music gets its bridge services gathered from the optional entries of
// services.
Models::Models(const Services& services)
    : state(services.settings, services.scheduler), music(services.clock, services.scheduler,
                                                          BridgeServices{.processes = services.processes,
                                                                         .commandLine = services.bridge,
                                                                         .players = services.players}),
      battery(services.power), calendar(services.calendar, state, services.clock, services.scheduler),
      lyrics(services.clock, services.scheduler,
             LyricsConfig::standard(services.version, services.lyricsAddress)),
      timer(services.clock, services.scheduler), stats(services.counters, services.clock, services.scheduler),
      mirror(services.camera), keys(services.clock, services.scheduler, services.keyboardLock),
      downloads(services.downloads, services.scheduler) {}

Models::~Models() = default;

Live Models::live() const {
    return liveOf(state, music, timer, keys, lyrics);
}

Live Models::liveOf(const NotchState& state, const NowPlaying& music, const TimerModel& timer,
                    const KeyboardLock& keys, const Lyrics& lyrics) {
    Live live;
    // Music is live only with a non-empty title, while playing, and when the state is not quiet.
    live.music = !music.title().isEmpty() && music.isPlaying() && !state.quiet();
    // A paused timer that still has time left counts as live, just like a running one.
    live.timer = timer.isRunning() || timer.pausedLeft().has_value();
    live.locked = keys.isLocked();
    // Lyrics depend on music being live and on three more conditions: lyrics active, shown below,
    // and synced lyrics available.
    live.lyric = live.music && state.lyricsActive() && state.lyricsBelow() && lyrics.hasSynced();
    return live;
}

QColor Models::tint() const {
    return tintOf(state, music);
}

QColor Models::tintOf(const NotchState& state, const NowPlaying& music) {
    // The album tint is used only when the setting allows it and the music has one; otherwise the
    // accent is used.
    if (state.artColor() && music.artTint())
        return *music.artTint();
    return state.accent();
}
