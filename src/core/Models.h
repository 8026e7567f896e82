// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/calendar/CalendarModel.h"
#include "core/keyboardlock/KeyboardLock.h"
#include "core/lyrics/Lyrics.h"
#include "core/mirror/MirrorModel.h"
#include "core/monitors/BatteryMonitor.h"
#include "core/monitors/DownloadsWatcher.h"
#include "core/monitors/SystemStats.h"
#include "core/nowplaying/NowPlaying.h"
#include "core/state/NotchState.h"
#include "core/timer/TimerModel.h"

#include <memory>

#include <QColor>
#include <QUrl>

class Camera;
class CalendarSource;
class Clock;
class DownloadFolder;
class PlayerWindows;
class PowerSource;
class ProcessStarter;
class Scheduler;
class SettingsStore;
class SystemCounters;

// What the models need from the outside world. The application fills it from
// its platform loader, which picks a null service where the platform lacks
// one; tests name theirs and take the null ones from a helper.
struct Services {
    Clock& clock;
    Scheduler& scheduler;
    SettingsStore& settings;
    // The battery, the machine's counters, the download folder, the user's
    // calendars and the camera the mirror shows.
    PowerSource& power;
    SystemCounters& counters;
    DownloadFolder& downloads;
    CalendarSource& calendar;
    Camera& camera;
    // Absent in tests that do not lock the keyboard; every lock is then refused.
    const KeyboardLockServices* keyboardLock = nullptr;
    // Starts the now-playing bridge; absent, there is no bridge.
    ProcessStarter* processes = nullptr;
    // Raises a player's window; absent, opening the player does nothing.
    PlayerWindows* players = nullptr;
    // The bridge's command line, as the loader chose it; absent, there is no bridge.
    std::optional<BridgeCommandLine> bridge = {};
    // The version text the program names itself with to web services; "1" when empty.
    QString version = {};
    // The lyrics service; empty means the public one.
    QUrl lyricsAddress = {};
};

// Owns one instance of each model for the life of the process, created in
// declaration order.
class Models final {
public:
    explicit Models(const Services& services);
    ~Models();
    Models(const Models&) = delete;
    Models& operator=(const Models&) = delete;

    // The live activities the closed notch shows, computed on demand.
    Live live() const;
    // The colour of music elements: the album colour when allowed and known, else the accent.
    QColor tint() const;
    // The same two, for views that hold only the models they read.
    static Live liveOf(const NotchState& state, const NowPlaying& music, const TimerModel& timer,
                       const KeyboardLock& keys, const Lyrics& lyrics);
    static QColor tintOf(const NotchState& state, const NowPlaying& music);

    NotchState state;
    NowPlaying music;
    BatteryMonitor battery;
    CalendarModel calendar;
    Lyrics lyrics;
    TimerModel timer;
    SystemStats stats;
    MirrorModel mirror;
    KeyboardLock keys;
    DownloadsWatcher downloads;
};
