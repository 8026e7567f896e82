#include "LaunchWiring.h"

#include "core/Models.h"
#include "platform/SoundPlayer.h"

namespace LaunchWiring {

void wireAll(Models& models, SoundPlayer& sounds, QObject* context) {
    const auto reloadLyrics = [&models] { loadLyrics(models.state, models.music, models.lyrics); };
    wireMusic(models.music, models.state, reloadLyrics);
    wireTimer(models.timer, models.state, sounds);
    wireKeyLock(models.keys, models.state);
    subscribeLyrics(models.state, context, reloadLyrics);
}

void wireMusic(NowPlaying& music, NotchState& state, std::function<void()> loadLyrics) {
    music.onTrackChange = [&state] {
        if (state.showMusic())
            state.showPeek(Peek::track(), 3);
    };
    music.onIdentityChange = std::move(loadLyrics);
}

void wireTimer(TimerModel& timer, NotchState& state, SoundPlayer& sounds) {
    timer.onFinish = [&state, &sounds] {
        if (state.timerSound())
            sounds.play(SystemSound::Glass);
        state.showPeek(Peek::timerDone(), 6);
    };
    timer.onFocusStep = [&state, &sounds](bool breakBegins) {
        if (state.timerSound())
            sounds.play(breakBegins ? SystemSound::Glass : SystemSound::Hero);
        state.showPeek(Peek::focus(breakBegins), 6);
    };
}

void wireKeyLock(KeyboardLock& keys, NotchState& state) {
    keys.onLock = [&state] {
        state.setPinned(false);
        state.close();
        // The volume is saved here once the volume monitor exists.
    };
    keys.onUnlock = [&state] { state.showPeek(Peek::keysBack(), 2.5); };
}

void loadLyrics(const NotchState& state, const NowPlaying& music, Lyrics& lyrics) {
    if (!state.lyricsActive()) {
        lyrics.clear();
        return;
    }
    lyrics.load(music.title(), music.artist(), music.album(), music.duration());
}

void subscribeLyrics(NotchState& state, QObject* context, std::function<void()> loadLyrics) {
    // Only later changes count: the value stored at launch asks for nothing.
    QObject::connect(
        &state, &NotchState::lyricsOnChanged, context, [loadLyrics = std::move(loadLyrics)] { loadLyrics(); },
        Qt::QueuedConnection);
}

QString aboutVersion(const BundleInfo& bundle) {
    return bundle.shortVersion.isEmpty() ? QStringLiteral("1") : bundle.shortVersion;
}

} // namespace LaunchWiring
