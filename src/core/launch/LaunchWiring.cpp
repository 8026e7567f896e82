// SPDX-License-Identifier: GPL-3.0-or-later
#include "LaunchWiring.h"

#include "core/Models.h"
#include "core/launch/CalendarWiring.h"
#include "core/launch/MonitorWiring.h"
#include "core/mirror/MirrorModel.h"
#include "core/state/SettingsTable.h"
#include "core/update/Updater.h"
#include "platform/Scheduler.h"
#include "platform/SessionEvents.h"
#include "platform/SettingsStore.h"
#include "platform/SoundPlayer.h"

namespace LaunchWiring {

// reloadLyrics captures models by reference, so the models must outlive every callback it is given
// to; wireMusic and subscribeLyrics share it.
void wireAll(Models& models, VolumeMonitor& volume, MonitorWiring::SavedVolume& savedVolume,
             SoundPlayer& sounds, QObject* context) {
    const auto reloadLyrics = [&models] { loadLyrics(models.state, models.music, models.lyrics); };
    wireMusic(models.music, models.state, reloadLyrics);
    MonitorWiring::wireVolume(models.state, volume);
    MonitorWiring::wireBattery(models.state, models.battery);
    wireTimer(models.timer, models.state, sounds);
    CalendarWiring::wireMeetingPeeks(models.calendar, models.state);
    wireKeyboardLock(models.keys, models.state, &savedVolume);
    wireMirror(models.state, models.mirror, context);
    subscribeLyrics(models.state, context, reloadLyrics);
}

// A paused countdown still blocks installing, as long as it has time left.
bool updaterMayInstall(const NotchState& state, const TimerModel& timer, const KeyboardLock& keys,
                       bool screenLocked) {
    return !state.isOpen() && !timer.isRunning() && !timer.pausedLeft() && !keys.isLocked() && !screenLocked;
}

TaskHandle wireUpdater(Updater& updater, NotchState& state, const TimerModel& timer, const KeyboardLock& keys,
                       Scheduler& scheduler, const QString& version, std::function<bool()> screenLocked) {
    // An empty screenLocked function counts as an unlocked screen.
    updater.isQuiet = [&state, &timer, &keys, screenLocked = std::move(screenLocked)] {
        return updaterMayInstall(state, timer, keys, screenLocked && screenLocked());
    };
    updater.start();
    // No previous version, or an empty one, means this launch does not follow an update, so no
    // peek is scheduled and an empty handle is returned.
    const std::optional<QString> previous = updater.justUpdatedFrom();
    if (!previous || previous->isEmpty())
        return {};
    // The version is copied into the task, but the state is captured by reference and must outlive
    // the two-second delay.
    return scheduler.after(2, [&state, version] { state.showPeek(Peek::updated(version)); });
}

// A hint already shown schedules nothing. A stored lastRunVersion marks the hint as seen without
// showing it.
TaskHandle wirePointerHint(NotchState& state, const SettingsStore& settings, Scheduler& scheduler) {
    if (state.pointerHintShown())
        return {};
    if (settings.value(Settings::keyOf(Settings::textNamed("lastRunVersion")))) {
        state.setPointerHintShown(true);
        return {};
    }
    return scheduler.after(1.5, [&state] {
        const Peek hint = Peek::pointerHint();
        // If the peek was not let through and the card is closed, the hint stays unseen so a later
        // launch tries again.
        state.showPeek(hint);
        // A user who already opened the card needs no hint.
        if (state.peek() == hint || state.isOpen())
            state.setPointerHintShown(true);
    });
}

void wireMusic(NowPlaying& music, NotchState& state, std::function<void()> loadLyrics) {
    // The showMusic setting is read at each change of track.
    music.onTrackChange = [&state] {
        if (state.showMusic())
            state.showPeek(Peek::track());
    };
    music.onIdentityChange = std::move(loadLyrics);
}

// Both callbacks read timerSound when they fire; the peek shows either way.
void wireTimer(TimerModel& timer, NotchState& state, SoundPlayer& sounds) {
    timer.onFinish = [&state, &sounds] {
        if (state.timerSound())
            sounds.play(SystemSound::Glass);
        state.showPeek(Peek::timerDone());
    };
    // The Glass sound marks the start of a break; Hero marks the return to work.
    timer.onFocusStep = [&state, &sounds](bool breakBegins) {
        if (state.timerSound())
            sounds.play(breakBegins ? SystemSound::Glass : SystemSound::Hero);
        state.showPeek(Peek::focus(breakBegins));
    };
}

void wireResume(SessionEvents& session, TimerModel& timer) {
    session.onResume = [&timer] { timer.recheck(); };
}

// savedVolume may be null, in which case only the card is affected.
void wireKeyboardLock(KeyboardLock& keys, NotchState& state, MonitorWiring::SavedVolume* savedVolume) {
    keys.onLock = [&state, savedVolume] {
        state.setPinned(false);
        state.close();
        if (savedVolume)
            savedVolume->save();
    };
    keys.onUnlock = [&state, savedVolume] {
        if (savedVolume)
            savedVolume->restore();
        state.showPeek(Peek::keysBack());
    };
}

void wireMirror(NotchState& state, MirrorModel& mirror, QObject* context) {
    // Only closing matters; opening the notch leaves the mirror alone.
    QObject::connect(&state, &NotchState::isOpenChanged, context, [&mirror](bool isOpen) {
        if (!isOpen)
            mirror.turnOff();
    });
}

// With lyrics inactive any loaded lyrics are cleared instead of looked up.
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

// An empty short version shows as "1".
QString aboutVersion(const BundleInfo& bundle) {
    return bundle.shortVersion.isEmpty() ? QStringLiteral("1") : bundle.shortVersion;
}

} // namespace LaunchWiring
