// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/nowplaying/NowPlaying.h"
#include "platform/Bundle.h"
#include "platform/KeyboardLockServices.h"

#include <memory>

#include <QUrl>

class ActiveWindow;
class BackgroundTasks;
class HttpGetter;
class SignatureCheck;
class UpdateFiles;
class ActiveWindowInfo;
class AudioOutput;
class CalendarSource;
class Camera;
class Clock;
class DockStruts;
class CoverWindows;
class DisplayInhibitor;
class DownloadFolder;
class KeyboardGrab;
class KeyboardState;
class KeyMonitor;
class NaturalScrolling;
class PlayerWindows;
class PointerSource;
class PowerSource;
class ProcessStarter;
class Scheduler;
class SessionEvents;
class SettingsStore;
class SoundPlayer;
class StartAtLogin;
class SystemCounters;
class WindowSystem;

// Every platform service the application uses, as its interface. The loader
// fills it (LinuxPlatform::load); it is made before the models and outlives them.
struct PlatformServices {
    PlatformServices();
    ~PlatformServices();

    BundleInfo bundle;
    // The now-playing bridge: the Perl interpreter running the bundle's script and library.
    std::optional<BridgeCommandLine> bridge;
    // A development override of the lyrics service (TOBRIN_LRCLIB_URL); empty otherwise.
    QUrl lyricsAddress;
    // A development override of the update feed (TOBRIN_UPDATE_FEED_URL); empty otherwise.
    QUrl updateFeedAddress;
    // The bundle folder can replace itself; package-manager installs cannot.
    bool updatable = false;

    std::unique_ptr<Clock> clock;
    std::unique_ptr<Scheduler> scheduler;
    std::unique_ptr<SettingsStore> settings;
    std::unique_ptr<SoundPlayer> sounds;
    std::unique_ptr<ProcessStarter> processes;
    std::unique_ptr<PlayerWindows> players;
    std::unique_ptr<StartAtLogin> startAtLogin;

    // The notch window and the pointer logic.
    std::unique_ptr<WindowSystem> windowSystem;
    std::unique_ptr<DockStruts> docks;
    std::unique_ptr<PointerSource> pointer;
    std::unique_ptr<NaturalScrolling> naturalScrolling;
    std::unique_ptr<KeyboardState> keyboard;
    std::unique_ptr<ActiveWindowInfo> windows;

    // The keyboard lock.
    std::unique_ptr<KeyMonitor> keyMonitor;
    std::unique_ptr<KeyboardGrab> keyboardGrab;
    std::unique_ptr<CoverWindows> covers;
    std::unique_ptr<SessionEvents> session;
    std::unique_ptr<DisplayInhibitor> display;
    std::unique_ptr<ActiveWindow> activeWindow;
    std::unique_ptr<KeyboardLockServices> keyboardLock;

    // The system monitors.
    std::unique_ptr<PowerSource> power;
    std::unique_ptr<AudioOutput> audio;
    std::unique_ptr<DownloadFolder> downloads;
    std::unique_ptr<SystemCounters> counters;
    // Self-update. The network goes before the background tasks at the end,
    // so a download under way cannot hold up the exit.
    std::unique_ptr<HttpGetter> network;
    std::unique_ptr<SignatureCheck> signatures;
    std::unique_ptr<UpdateFiles> updateFiles;
    std::unique_ptr<BackgroundTasks> backgroundTasks;
    // The user's calendars: the data server's and iCalendar files.
    std::unique_ptr<CalendarSource> calendar;
    // The camera the mirror tab shows.
    std::unique_ptr<Camera> camera;
};
