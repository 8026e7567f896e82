// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/Bundle.h"

#include <functional>

#include <QString>

class KeyboardLock;
class Scheduler;
class SettingsStore;
class TaskHandle;
class Updater;
class Lyrics;
class MirrorModel;
class Models;
class NotchState;
class NowPlaying;
class QObject;
class SessionEvents;
class SoundPlayer;
class TimerModel;
class VolumeMonitor;

namespace MonitorWiring {
class SavedVolume;
}

// How the launch connects model callbacks to peeks, sounds and lookups. Each
// feature's piece takes only the models it joins, so its test builds just those.
namespace LaunchWiring {

// Every piece below, in launch order, for the application's models and the
// shell's volume monitor. `context` owns the subscriptions.
void wireAll(Models& models, VolumeMonitor& volume, MonitorWiring::SavedVolume& savedVolume,
             SoundPlayer& sounds, QObject* context);

// New songs raise the track peek; every change of song reloads the lyrics.
void wireMusic(NowPlaying& music, NotchState& state, std::function<void()> loadLyrics);

// Turns timer callbacks into sounds and peeks.
void wireTimer(TimerModel& timer, NotchState& state, SoundPlayer& sounds);

// Waking from a suspend measures the countdown against the wall clock again:
// the timers stood still while the clock went on.
void wireResume(SessionEvents& session, TimerModel& timer);

// A keyboard lock closes the notch and saves the volume; its end puts the
// volume back and brings the keysBack peek.
void wireKeyboardLock(KeyboardLock& keys, NotchState& state,
                      MonitorWiring::SavedVolume* savedVolume = nullptr);

// Closing the notch turns the mirror's camera off.
void wireMirror(NotchState& state, MirrorModel& mirror, QObject* context);

// Starts or clears the lyrics lookup for the current song.
void loadLyrics(const NotchState& state, const NowPlaying& music, Lyrics& lyrics);
// Turning lyrics on or off while running reloads or clears them.
void subscribeLyrics(NotchState& state, QObject* context, std::function<void()> loadLyrics);

// The updater may install (and so end the program for a moment) only while
// the notch is closed, no countdown runs or waits paused, the keyboard is
// not locked for cleaning and the screen is not locked.
bool updaterMayInstall(const NotchState& state, const TimerModel& timer, const KeyboardLock& keys,
                       bool screenLocked = false);

// Gives the updater its idle rule and starts its schedule; a launch that
// follows an update raises the updated peek two seconds later, for five. The
// returned task is that delayed peek. `screenLocked` tells whether the
// lock-screen pill has seen the screen locked.
[[nodiscard]] TaskHandle wireUpdater(Updater& updater, NotchState& state, const TimerModel& timer,
                                     const KeyboardLock& keys, Scheduler& scheduler, const QString& version,
                                     std::function<bool()> screenLocked = {});

// The very first start shows, once, how the notch opens: a peek a moment
// after launch. It is remembered as seen once it shows or the card is
// already open (a full-screen program at launch drops it until a later
// start), and a settings file a
// previous version already ran with counts as seen: that user is not new.
// Must run before wireUpdater, which records the running version. The
// returned task is that delayed peek.
[[nodiscard]] TaskHandle wirePointerHint(NotchState& state, const SettingsStore& settings,
                                         Scheduler& scheduler);

// The version text shown to the user: the bundle's short version, or "1".
QString aboutVersion(const BundleInfo& bundle);

} // namespace LaunchWiring
