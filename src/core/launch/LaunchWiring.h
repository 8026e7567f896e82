#pragma once

#include "platform/Bundle.h"

#include <functional>

#include <QString>

class KeyboardLock;
class Lyrics;
class Models;
class NotchState;
class NowPlaying;
class QObject;
class SoundPlayer;
class TimerModel;

// How the launch connects model callbacks to peeks, sounds and lookups. Each
// feature's piece takes only the models it joins, so its test builds just those.
namespace LaunchWiring {

// Every piece below, in launch order, for the application's models.
// `context` owns the subscriptions.
void wireAll(Models& models, SoundPlayer& sounds, QObject* context);

// New songs raise the track peek; every change of song reloads the lyrics.
void wireMusic(NowPlaying& music, NotchState& state, std::function<void()> loadLyrics);

// Turns timer callbacks into sounds and peeks.
void wireTimer(TimerModel& timer, NotchState& state, SoundPlayer& sounds);

// A keyboard lock closes the notch; its end brings the keysBack peek.
void wireKeyLock(KeyboardLock& keys, NotchState& state);

// Starts or clears the lyrics lookup for the current song.
void loadLyrics(const NotchState& state, const NowPlaying& music, Lyrics& lyrics);
// Turning lyrics on or off while running reloads or clears them.
void subscribeLyrics(NotchState& state, QObject* context, std::function<void()> loadLyrics);

// The version text shown to the user: the bundle's short version, or "1".
QString aboutVersion(const BundleInfo& bundle);

} // namespace LaunchWiring
