#pragma once

#include "core/keylock/KeyboardLock.h"
#include "core/lyrics/Lyrics.h"
#include "core/nowplaying/NowPlaying.h"
#include "core/state/NotchState.h"
#include "core/timer/TimerModel.h"

#include <QColor>
#include <QUrl>

class Clock;
class PlayerWindows;
class ProcessStarter;
class Scheduler;
class SettingsStore;

// What the models need from the outside world. The application fills it from
// its platform loader, tests with fakes. Every optional member has an
// initialiser, so a test may name only the services it needs.
struct ModelServices {
    Clock& clock;
    Scheduler& scheduler;
    SettingsStore& settings;
    // Absent in tests that do not lock the keyboard; every lock is then refused.
    const KeyLockServices* keyLock = nullptr;
    // Starts the now-playing bridge; absent, there is no bridge.
    ProcessStarter* processes = nullptr;
    // Raises a player's window; absent, opening the player does nothing.
    PlayerWindows* players = nullptr;
    // Where the bridge script and library live (BundleInfo::resourcesDir).
    QString resourcesDir = {};
    // The version text the program names itself with to web services; "1" when empty.
    QString version = {};
    // The lyrics service; empty means the public one.
    QUrl lyricsAddress = {};
};

// Owns one instance of each model for the life of the process, created in
// declaration order.
class Models final {
public:
    explicit Models(const ModelServices& services);
    Models(const Models&) = delete;
    Models& operator=(const Models&) = delete;

    // The live activities the closed notch shows, computed on demand.
    Live live() const;
    // The colour of music elements: the album colour when allowed and known, else the accent.
    QColor tint() const;

    NotchState state;
    NowPlaying music;
    Lyrics lyrics;
    TimerModel timer;
    KeyboardLock keys;
};
