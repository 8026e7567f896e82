#include "Models.h"

Models::Models(const ModelServices& services)
    : state(services.settings, services.scheduler),
      music(services.clock, services.scheduler,
            BridgeServices{.processes = services.processes,
                           .commandLine = NowPlaying::bridgeIn(services.resourcesDir),
                           .players = services.players}),
      lyrics(services.clock, services.scheduler,
             LyricsConfig::standard(services.version, services.lyricsAddress)),
      timer(services.clock, services.scheduler), keys(services.clock, services.scheduler, services.keyLock) {}

Live Models::live() const {
    Live live;
    live.music = !music.title().isEmpty() && music.isPlaying() && !state.quiet();
    live.timer = timer.isRunning() || timer.pausedLeft().has_value();
    live.locked = keys.isLocked();
    live.lyric = live.music && state.lyricsActive() && state.lyricsBelow() && lyrics.hasSynced();
    return live;
}

QColor Models::tint() const {
    if (state.artColor() && music.artTint())
        return *music.artTint();
    return state.accent();
}
