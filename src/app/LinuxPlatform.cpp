// SPDX-License-Identifier: GPL-3.0-or-later
#include "LinuxPlatform.h"

#include "core/state/SettingsTable.h"
#include "platform/linux/AutostartEntry.h"
#include "platform/linux/BundleUpdateFiles.h"
#include "platform/linux/CanberraSoundPlayer.h"
#include "platform/linux/DbusReading.h"
#include "platform/linux/DesktopCalendarSource.h"
#include "platform/linux/EwmhActiveWindowInfo.h"
#include "platform/linux/IniSettingsStore.h"
#include "platform/linux/InotifyDownloadFolder.h"
#include "platform/linux/LinuxBundle.h"
#include "platform/linux/LinuxSystemCounters.h"
#include "platform/linux/LogindSessionEvents.h"
#include "platform/linux/ModuleCamera.h"
#include "platform/linux/MprisPlayerWindows.h"
#include "platform/linux/PulseAudioOutput.h"
#include "platform/linux/QProcessStarter.h"
#include "platform/linux/QtBackgroundTasks.h"
#include "platform/linux/QtHttpGetter.h"
#include "platform/linux/QtKeyMonitor.h"
#include "platform/linux/QtScheduler.h"
#include "platform/linux/ScreenSaverInhibitor.h"
#include "platform/linux/SodiumSignatureCheck.h"
#include "platform/linux/SysfsPowerSource.h"
#include "platform/linux/SystemClock.h"
#include "platform/linux/UPowerSource.h"
#include "platform/linux/X11DockStruts.h"
#include "platform/linux/X11WindowSystem.h"
#include "platform/linux/XInputNaturalScrolling.h"
#include "platform/linux/XcbActiveWindow.h"
#include "platform/linux/XcbKeyboardGrab.h"
#include "platform/linux/XcbPointerSource.h"
#include "platform/linux/XkbKeyboardState.h"
#include "platform/null/NullActiveWindow.h"
#include "platform/null/NullActiveWindowInfo.h"
#include "platform/null/NullDockStruts.h"
#include "platform/null/NullKeyboardGrab.h"
#include "platform/null/NullKeyboardState.h"
#include "platform/null/NullNaturalScrolling.h"
#include "platform/null/NullPointerSource.h"
#include "platform/null/NullWindowSystem.h"
#include "ui/keyboardlock/CoverWindows.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDir>
#include <QGuiApplication>

#include <xcb/xcb.h>

// Defaulted here, where every service type is complete; PlatformServices.h only forward-declares
// them.
PlatformServices::PlatformServices() = default;
PlatformServices::~PlatformServices() = default;

namespace LinuxPlatform {

// Checks in three steps, cheapest first. A non-empty QT_QPA_PLATFORM not starting with "xcb"
// counts at once, e.g. "offscreen" returns true without touching X. An unset platform with
// WAYLAND_DISPLAY set also counts. Anything else, "xcb" included, needs a real connection.
bool hasDisplay() {
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    if (!platform.isEmpty() && !platform.startsWith("xcb"))
        return true;
    if (platform.isEmpty() && !qgetenv("WAYLAND_DISPLAY").isEmpty())
        return true;
    // xcb_connect with null arguments uses DISPLAY and hands back a connection object even on
    // failure, so the error is read from it and it is disconnected in both cases.
    xcb_connection_t* probe = xcb_connect(nullptr, nullptr);
    const bool reached = xcb_connection_has_error(probe) == 0;
    xcb_disconnect(probe);
    return reached;
}

namespace {

// Goes by the plugin Qt actually loaded, not by the environment variables hasDisplay reads.
bool onX11() {
    return QGuiApplication::platformName() == QLatin1String("xcb");
}

// Sets the same eight members as loadNull, so whichever runs, every display-bound service is
// non-null; load dereferences keyboardGrab and activeWindow right after without checking.
void loadX11(PlatformServices& services) {
    services.windowSystem = std::make_unique<X11WindowSystem>();
    services.docks = std::make_unique<X11DockStruts>();
    services.pointer = std::make_unique<XcbPointerSource>();
    services.naturalScrolling = std::make_unique<XInputNaturalScrolling>();
    services.keyboard = std::make_unique<XkbKeyboardState>();
    services.windows = std::make_unique<EwmhActiveWindowInfo>();
    services.keyboardGrab = std::make_unique<XcbKeyboardGrab>();
    services.activeWindow = std::make_unique<XcbActiveWindow>();
}

// No-op implementations for sessions without an X server, filling exactly the members loadX11
// fills.
void loadNull(PlatformServices& services) {
    services.windowSystem = std::make_unique<NullWindowSystem>();
    services.docks = std::make_unique<NullDockStruts>();
    services.pointer = std::make_unique<NullPointerSource>();
    services.naturalScrolling = std::make_unique<NullNaturalScrolling>();
    services.keyboard = std::make_unique<NullKeyboardState>();
    services.windows = std::make_unique<NullActiveWindowInfo>();
    services.keyboardGrab = std::make_unique<NullKeyboardGrab>();
    services.activeWindow = std::make_unique<NullActiveWindow>();
}

} // namespace

void prepareBuses() {
    keepReading(QDBusConnection::sessionBus());
    keepReading(QDBusConnection::systemBus());
}

// Derived from the running executable's own path.
BundleInfo bundle() {
    return LinuxBundle::forExecutable(QCoreApplication::applicationFilePath());
}

std::unique_ptr<Clock> clock() {
    return std::make_unique<SystemClock>();
}

// The order of steps matters. The bundle is moved in first because the bridge, sounds, autostart,
// calendar, update and camera entries read services->bundle. The scheduler is made before power
// and audio, which take it. The X11 or null set is loaded before covers and keyboardLock, which
// dereference what it made.
std::unique_ptr<PlatformServices> load(BundleInfo bundle) {
    auto services = std::make_unique<PlatformServices>();
    services->bundle = std::move(bundle);
    // The interpreter path is fixed; the bundle's resources folder is passed with it.
    services->bridge = NowPlaying::bridgeIn(QStringLiteral("/usr/bin/perl"), services->bundle.resourcesDir);
    // Only a non-empty variable overrides; otherwise lyricsAddress stays an empty QUrl.
    const QByteArray lyricsOverride = qgetenv("TOBRIN_LRCLIB_URL");
    if (!lyricsOverride.isEmpty())
        services->lyricsAddress = QUrl(QString::fromUtf8(lyricsOverride));

    services->clock = clock();
    services->scheduler = std::make_unique<QtScheduler>();
    services->settings = std::make_unique<IniSettingsStore>();
    services->sounds = std::make_unique<CanberraSoundPlayer>(services->bundle.identifier);
    services->processes = std::make_unique<QProcessStarter>();
    services->players = std::make_unique<MprisPlayerWindows>();
    services->startAtLogin = std::make_unique<AutostartEntry>(services->bundle.identifier,
                                                              QCoreApplication::applicationFilePath());

    if (onX11())
        loadX11(*services);
    else
        loadNull(*services);

    services->keyMonitor = std::make_unique<QtKeyMonitor>();
    // Takes whichever grab was loaded above, XcbKeyboardGrab or NullKeyboardGrab.
    services->covers = std::make_unique<CoverWindows>(*services->keyboardGrab);
    services->session =
        std::make_unique<LogindSessionEvents>(QDBusConnection::systemBus(), QDBusConnection::sessionBus());
    services->display = std::make_unique<ScreenSaverInhibitor>(QDBusConnection::sessionBus());
    // The launch hands it the listed files and follows their setting.
    services->calendar = std::make_unique<DesktopCalendarSource>(
        services->bundle.resourcesDir.isEmpty()
            ? QString()
            : QDir(services->bundle.resourcesDir).absoluteFilePath(QStringLiteral("libtobrin-eds.so")));
    // Holds references into members made above. PlatformServices declares keyboardLock after all
    // of them, so it is destroyed before the objects it refers to.
    services->keyboardLock = std::make_unique<KeyboardLockServices>(
        KeyboardLockServices{*services->processes, *services->covers, *services->keyMonitor,
                             *services->session, *services->display, *services->activeWindow});

    // The monitors need no display: the same with or without an X server.
    services->power = std::make_unique<UPowerSource>(
        QDBusConnection::systemBus(),
        std::make_unique<SysfsPowerSource>(QStringLiteral("/sys/class/power_supply"), *services->scheduler,
                                           UdevEvents::listen));
    // Shares the scheduler made at the start with the sysfs power source.
    services->audio = std::make_unique<PulseAudioOutput>(*services->scheduler);
    services->downloads = std::make_unique<InotifyDownloadFolder>(InotifyDownloadFolder::standardPath());
    services->counters = std::make_unique<LinuxSystemCounters>();
    // Decided from the bundle folder alone.
    services->updatable = LinuxBundle::canReplaceItself(services->bundle.bundleDir);
    // An unset variable gives an empty string and so an empty QUrl. StrictMode parsing marks a
    // malformed value invalid rather than repairing it.
    services->updateFeedAddress = QUrl(qEnvironmentVariable("TOBRIN_UPDATE_FEED_URL"), QUrl::StrictMode);
    services->network = std::make_unique<QtHttpGetter>();
    services->signatures = std::make_unique<SodiumSignatureCheck>();
    // The staging folder is derived from the bundle folder and kept apart from it.
    services->updateFiles = std::make_unique<BundleUpdateFiles>(
        BundleUpdateFiles::standardStagingDir(services->bundle.bundleDir), services->bundle.bundleDir);
    services->backgroundTasks = std::make_unique<QtBackgroundTasks>();
    // Unlike the calendar's path, this one is built even when resourcesDir is empty; QDir then
    // stands for the working directory.
    services->camera = std::make_unique<ModuleCamera>(
        QDir(services->bundle.resourcesDir).absoluteFilePath(QStringLiteral("libtobrin-camera.so")));
    return services;
}

} // namespace LinuxPlatform
