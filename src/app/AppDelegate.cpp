/*
 * Brings the program up on real Linux services: LinuxServices creates the clock, scheduler,
 * settings store, sound player and keyboard-lock platform, and the constructor builds the models
 * on references to them. applicationDidFinishLaunching then builds the shell and the status menu,
 * connects model callbacks to peeks and sounds, and starts the music bridge and the screen
 * observer, while applicationWillTerminate stops the bridge. The models keep references into
 * m_services, so the services must be built before the models and destroyed after them, which the
 * member order in the header provides.
 */
#include "AppDelegate.h"

#include "app/KeyLockPlatform.h"
#include "app/NotchShell.h"
#include "app/StatusMenu.h"
#include "platform/linux/CanberraSoundPlayer.h"
#include "platform/linux/IniSettingsStore.h"
#include "platform/linux/QtScheduler.h"
#include "platform/linux/SystemClock.h"

#include <csignal>

#include <QCoreApplication>

LinuxServices::LinuxServices()
    : clock(std::make_unique<SystemClock>()), scheduler(std::make_unique<QtScheduler>()),
      settings(std::make_unique<IniSettingsStore>()), sounds(std::make_unique<CanberraSoundPlayer>()),
      keyLock(std::make_unique<KeyLockPlatform>()) {}

LinuxServices::~LinuxServices() = default;

// Members initialise in declaration order: m_bundle and m_services come before m_models, so the
// bundle's resourcesDir and the services dereferenced here already exist.
AppDelegate::AppDelegate(BundleInfo bundle, QObject* parent)
    : QObject(parent), m_bundle(std::move(bundle)),
      m_models(std::make_unique<Models>(ModelServices{.clock = *m_services.clock,
                                                      .scheduler = *m_services.scheduler,
                                                      .settings = *m_services.settings,
                                                      .keyLock = m_services.keyLock->services(),
                                                      .resourcesDir = m_bundle.resourcesDir,
                                                      .version = aboutVersion(m_bundle)})) {
    // The keyboard-lock platform is attached only now, because it needs the models' keys, which
    // exist once m_models is built.
    m_services.keyLock->attach(m_models->keys, *m_services.clock);
}

AppDelegate::~AppDelegate() = default;

QString AppDelegate::aboutVersion(const BundleInfo& bundle) {
    // An empty short version shows as "1"; any other value is shown unchanged.
    return bundle.shortVersion.isEmpty() ? QStringLiteral("1") : bundle.shortVersion;
}

void AppDelegate::wireMusic(Models& models, std::function<void()> loadLyrics) {
    NotchState& state = models.state;
    // The callbacks hold a reference to state inside models, so they stay valid only as long as
    // those models do. A song change raises the track peek only while the music setting is on.
    models.music.onTrackChange = [&state] {
        if (state.showMusic())
            state.showPeek(Peek::track(), 3);
    };
    models.music.onIdentityChange = std::move(loadLyrics);
}

// Runs the static overload on this delegate's own models.
void AppDelegate::loadLyrics() {
    loadLyrics(*m_models);
}

void AppDelegate::wireTimer(Models& models, SoundPlayer& sounds) {
    NotchState& state = models.state;
    // The sound follows the timerSound setting, but the done peek is shown either way.
    models.timer.onFinish = [&state, &sounds] {
        if (state.timerSound())
            sounds.play(SystemSound::Glass);
        state.showPeek(Peek::timerDone(), 6);
    };
    // The start of a break plays Glass and its end plays Hero; the focus peek is shown whether or
    // not the sound plays.
    models.timer.onFocusStep = [&state, &sounds](bool breakBegins) {
        if (state.timerSound())
            sounds.play(breakBegins ? SystemSound::Glass : SystemSound::Hero);
        state.showPeek(Peek::focus(breakBegins), 6);
    };
}

void AppDelegate::wireKeyLock(Models& models) {
    NotchState& state = models.state;
    // Unpins the notch and then closes it.
    models.keys.onLock = [&state] {
        state.setPinned(false);
        state.close();
        // The volume is saved here once the volume monitor exists.
    };
    models.keys.onUnlock = [&state] { state.showPeek(Peek::keysBack(), 2.5); };
}

// The shell is built, placed and shown first; the status menu and the mouse handling are set up on
// top of it, and only then are callbacks wired.
void AppDelegate::applicationDidFinishLaunching() {
    // The panel with its root view, placed on its screen and shown.
    m_shell = std::make_unique<NotchShell>(*m_models, *m_services.scheduler, *m_services.clock);
    m_shell->build();
    m_shell->place();
    m_shell->show();
    m_statusMenu =
        std::make_unique<StatusMenu>(*m_models, *m_services.scheduler,
                                     LoginItem(m_bundle.identifier, QCoreApplication::applicationFilePath()));
    m_statusMenu->setUpStatusItem();
    m_shell->setUpMouse();

    // Model callbacks, in launch order.
    wireMusic(*m_models, [this] { loadLyrics(); });
    wireTimer(*m_models, *m_services.sounds);

    // Writes into a child's input pipe after the child exited must fail, not end the process.
    std::signal(SIGPIPE, SIG_IGN);
    wireKeyLock(*m_models);

    // Subscriptions.
    subscribeLyrics(*m_models, this, [this] { loadLyrics(); });
    // The tray icon follows its setting from the first turn of the event loop.
    connect(&m_models->state, &NotchState::showMenuIconChanged, m_statusMenu.get(), &StatusMenu::setVisible,
            Qt::QueuedConnection);
    // The queued call applies the current setting once the event loop runs, and the queued
    // connection above follows later changes, so the tray icon never changes before the loop
    // starts.
    QMetaObject::invokeMethod(
        m_statusMenu.get(), [this] { m_statusMenu->setVisible(m_models->state.showMenuIcon()); },
        Qt::QueuedConnection);

    // The bridge starts after the music callbacks are wired, so its first song change already
    // reaches onTrackChange.
    m_models->music.startBridge();

    m_shell->observeScreens();
}

// Only the music bridge is stopped here; the other objects end with the delegate.
void AppDelegate::applicationWillTerminate() {
    m_models->music.stopBridge();
}
