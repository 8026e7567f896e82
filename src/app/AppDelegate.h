#pragma once

#include "core/Models.h"
#include "platform/Bundle.h"
#include "platform/Scheduler.h"

#include <functional>
#include <memory>

#include <QObject>

class CanberraSoundPlayer;
class IniSettingsStore;
class KeyLockPlatform;
class NotchShell;
class QtScheduler;
class SoundPlayer;
class StatusMenu;
class SystemClock;

// The real services the models run on, created before the models and kept
// for the life of the process.
struct LinuxServices {
    LinuxServices();
    ~LinuxServices();
    std::unique_ptr<SystemClock> clock;
    std::unique_ptr<QtScheduler> scheduler;
    std::unique_ptr<IniSettingsStore> settings;
    std::unique_ptr<CanberraSoundPlayer> sounds;
    std::unique_ptr<KeyLockPlatform> keyLock;
};

// The application object: owns the models, builds the panel, connects every
// model callback to a peek or an action, and starts the long-running models.
class AppDelegate final : public QObject {
    Q_OBJECT

public:
    AppDelegate(BundleInfo bundle, QObject* parent = nullptr);
    ~AppDelegate() override;

    void applicationDidFinishLaunching();
    void applicationWillTerminate();

    Models& models() { return *m_models; }

    // The version text shown to the user: the bundle's short version, or "1".
    static QString aboutVersion(const BundleInfo& bundle);

    // New songs raise the track peek; every change of song reloads the lyrics.
    static void wireMusic(Models& models, std::function<void()> loadLyrics);

    // Turns timer callbacks into sounds and peeks.
    static void wireTimer(Models& models, SoundPlayer& sounds);

    // A keyboard lock closes the notch; its end brings the keysBack peek.
    static void wireKeyLock(Models& models);

    // Starts or clears the lyrics lookup for the current song.
    void loadLyrics();
    static void loadLyrics(Models& models);
    // Turning lyrics on or off while running reloads or clears them.
    static void subscribeLyrics(Models& models, QObject* context, std::function<void()> loadLyrics);

private:
    BundleInfo m_bundle;
    LinuxServices m_services;
    std::unique_ptr<Models> m_models;
    std::unique_ptr<NotchShell> m_shell;
    std::unique_ptr<StatusMenu> m_statusMenu;
};
