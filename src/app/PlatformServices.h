#pragma once

#include "platform/Bundle.h"
#include "platform/KeyLockServices.h"

#include <memory>

#include <QUrl>

class ActiveWindow;
class ActiveWindowInfo;
class Clock;
class CoverWindows;
class DisplayInhibitor;
class KeyboardGrab;
class KeyboardState;
class KeyMonitor;
class PlayerWindows;
class PointerSource;
class ProcessStarter;
class Scheduler;
class SessionEvents;
class SettingsStore;
class SoundPlayer;
class StartAtLogin;
class WindowSystem;

// Every platform service the application uses, as its interface. The loader
// fills it (LinuxPlatform::load); it is made before the models and outlives them.
struct PlatformServices {
    PlatformServices();
    ~PlatformServices();

    BundleInfo bundle;
    // A development override of the lyrics service (TOBRIN_LRCLIB_URL); empty otherwise.
    QUrl lyricsAddress;

    std::unique_ptr<Clock> clock;
    std::unique_ptr<Scheduler> scheduler;
    std::unique_ptr<SettingsStore> settings;
    std::unique_ptr<SoundPlayer> sounds;
    std::unique_ptr<ProcessStarter> processes;
    std::unique_ptr<PlayerWindows> players;
    std::unique_ptr<StartAtLogin> startAtLogin;

    // The notch window and the pointer logic.
    std::unique_ptr<WindowSystem> windowSystem;
    std::unique_ptr<PointerSource> pointer;
    std::unique_ptr<KeyboardState> keyboard;
    std::unique_ptr<ActiveWindowInfo> windows;

    // The keyboard lock.
    std::unique_ptr<KeyMonitor> keyMonitor;
    std::unique_ptr<KeyboardGrab> keyboardGrab;
    std::unique_ptr<CoverWindows> covers;
    std::unique_ptr<SessionEvents> session;
    std::unique_ptr<DisplayInhibitor> display;
    std::unique_ptr<ActiveWindow> activeWindow;
    std::unique_ptr<KeyLockServices> keyLock;
};
