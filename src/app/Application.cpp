// SPDX-License-Identifier: GPL-3.0-or-later
#include "Application.h"

#include "app/ControlService.h"
#include "app/NotchShell.h"
#include "app/PlatformServices.h"
#include "core/Models.h"
#include "core/launch/CalendarWiring.h"
#include "core/launch/LaunchWiring.h"
#include "core/lockscreen/LockScreenPill.h"
#include "core/menu/MenuActions.h"
#include "core/monitors/VolumeMonitor.h"
#include "core/panel/NotchPlacement.h"
#include "core/update/Updater.h"
#include "platform/HttpGetter.h"
#include "ui/keyboardlock/CoverWindows.h"
#include "ui/lockscreen/LockPillView.h"
#include "ui/menu/StatusMenu.h"
#include "ui/widgets/Symbols.h"

#include <csignal>

#include <QCoreApplication>
#include <QDBusConnection>
#include <QTimer>

// The models get references to the platform's services, except the keyboard lock, the processes
// and the players, which are passed as pointers. m_savedVolume is built on *m_volume, so m_volume
// must stay declared before it.
Application::Application(PlatformServices& platform, QObject* parent)
    : QObject(parent), m_platform(platform),
      m_models(std::make_unique<Models>(Services{.clock = *platform.clock,
                                                 .scheduler = *platform.scheduler,
                                                 .settings = *platform.settings,
                                                 .power = *platform.power,
                                                 .counters = *platform.counters,
                                                 .downloads = *platform.downloads,
                                                 .calendar = *platform.calendar,
                                                 .camera = *platform.camera,
                                                 .keyboardLock = platform.keyboardLock.get(),
                                                 .processes = platform.processes.get(),
                                                 .players = platform.players.get(),
                                                 .bridge = platform.bridge,
                                                 .version = LaunchWiring::aboutVersion(platform.bundle),
                                                 .lyricsAddress = platform.lyricsAddress})),
      m_volume(std::make_unique<VolumeMonitor>(*platform.audio)),
      m_savedVolume(std::make_unique<MonitorWiring::SavedVolume>(*m_volume)) {
    // The main cover shows the lock's countdown.
    m_platform.covers->setModel(m_models->keys, *platform.clock, m_models->state);
    // A platform that can update itself installs updates as a bundle; any other is treated as a
    // managed installation.
    const Updater::Installation installation =
        platform.updatable ? Updater::Installation::bundle : Updater::Installation::managed;
    m_updater = std::make_unique<Updater>(
        Updater::Config::standard(platform.bundle, installation, platform.updateFeedAddress),
        Updater::Services{*platform.network, *platform.signatures, *platform.updateFiles,
                          *platform.backgroundTasks},
        *platform.settings, *platform.scheduler);
}

// Defined here, where the forward-declared member types are complete, as std::unique_ptr needs for
// its deleters. Members go in reverse declaration order, so the lock pill and the control objects
// go first and the models near the end.
Application::~Application() = default;

void Application::start() {
    // The panel with its root view, placed on its screen and shown.
    m_shell = std::make_unique<NotchShell>(*m_models, m_platform, *m_updater);
    m_shell->build();
    m_shell->place();
    m_shell->show();
    // Menu actions act on the state, the timer and the keys; their callbacks are filled in
    // afterwards and reach the updater and the application through this.
    m_menuActions =
        std::make_unique<MenuActions>(MenuActions::Targets{m_models->state, m_models->timer, m_models->keys},
                                      *m_platform.scheduler, *m_platform.startAtLogin);
    m_menuActions->quit = [] { QCoreApplication::quit(); };
    m_menuActions->readyVersion = [this] { return m_updater->readyVersion(); };
    m_menuActions->checkForUpdates = [this] { m_updater->check(Updater::CheckKind::manual); };
    // Updates are offered only while the updater's availability is on.
    m_menuActions->offersUpdates = [this] { return m_updater->availability() == Updater::Availability::on; };
    m_statusMenu = std::make_unique<StatusMenu>(*m_menuActions);
    m_statusMenu->createTrayIcon();
    m_shell->followPointer();

    // Writes into a child's input pipe after the child exited must fail, not end the process.
    std::signal(SIGPIPE, SIG_IGN);
    // Model callbacks and subscriptions, in launch order.
    LaunchWiring::wireAll(*m_models, *m_volume, *m_savedVolume, *m_platform.sounds, this);
    LaunchWiring::wireResume(*m_platform.session, m_models->timer);
    // Without a calendar source on this platform the calendar paths are not followed.
    if (m_platform.calendar)
        CalendarWiring::followCalendarPaths(m_models->state, *m_platform.calendar);

    // The tray icon follows its setting from the first turn of the event loop.
    connect(&m_models->state, &NotchState::showMenuIconChanged, m_statusMenu.get(), &StatusMenu::setVisible,
            Qt::QueuedConnection);
    // The queued call applies the current setting once the event loop runs, and the queued
    // connection above carries later changes, so the icon is never shown before the loop starts.
    QMetaObject::invokeMethod(
        m_statusMenu.get(), [this] { m_statusMenu->setVisible(m_models->state.showMenuIcon()); },
        Qt::QueuedConnection);

    // The long-running models start only after all their callbacks are wired, so their first
    // changes are not lost.
    m_models->music.startBridge();
    m_volume->start();
    m_models->battery.start();
    // The pill's window is made the first time the screen locks, on the notch's screen.
    m_lockPill = std::make_unique<LockScreenPill>(
        m_models->state, *m_platform.session, [this] { return m_shell->placement().screenFrame(); },
        [this]() -> std::unique_ptr<LockPillWindow> {
            return std::make_unique<LockPillPanel>(m_models->music, m_models->timer, m_models->state,
                                                   *m_platform.clock, *m_platform.windowSystem);
        });
    // The download watcher runs only while its setting is on.
    MonitorWiring::wireDownloads(m_models->state, m_models->downloads, this);
    // The returned task handles are kept as members for the life of the Application.
    m_pointerHint =
        LaunchWiring::wirePointerHint(m_models->state, *m_platform.settings, *m_platform.scheduler);
    // The updater's peek asks the lock pill whether the screen is locked; m_lockPill was created
    // just above, so the lambda never finds it unset.
    m_updatedPeek = LaunchWiring::wireUpdater(
        *m_updater, m_models->state, m_models->timer, m_models->keys, *m_platform.scheduler,
        LaunchWiring::aboutVersion(m_platform.bundle), [this] { return m_lockPill->isLocked(); });
    // The calendar and the lock pill start after their wiring is in place.
    m_models->calendar.start();
    m_lockPill->start();

    m_shell->observeScreens();

    // Shortcuts and scripts reach the notch on the bus name the single instance owns.
    m_control = std::make_unique<NotchControl>(
        NotchControl::Targets{m_models->state, m_models->music, m_models->timer, m_models->keys},
        *m_platform.clock);
    // The control accepts the names from the symbol table, converted from Latin-1.
    for (const Symbols::Entry& entry : Symbols::table())
        m_control->knownSymbols.append(QString::fromLatin1(entry.name));
    // Later, so the request's reply leaves before the event loop ends.
    m_control->onQuit = [] { QTimer::singleShot(0, qApp, &QCoreApplication::quit); };
    // Requests are coalesced on the scheduler before they reach the models.
    m_control->coalesceOn(*m_platform.scheduler);
    m_controlService = std::make_unique<ControlService>(*m_control, *m_platform.clock);
    // Calendar reads through the bus are allowed only while the calendar model reports it is
    // authorized; that check runs on each request.
    m_controlService->setCalendar(m_platform.calendar.get(),
                                  [this] { return m_models->calendar.authorized(); });
    // Exported last, so a call arriving on the bus finds the control, the models and the calendar
    // already set up.
    m_controlService->exportOn(QDBusConnection::sessionBus());
}

// Stops the music bridge, turns the mirror off and aborts every network request still running.
void Application::shutDown() {
    m_models->music.stopBridge();
    m_models->mirror.turnOff();
    m_platform.network->abortAll();
}
