#include "AppDelegate.h"

#include "platform/linux/CanberraSoundPlayer.h"
#include "platform/linux/IniSettingsStore.h"
#include "platform/linux/QtScheduler.h"
#include "platform/linux/SystemClock.h"

#include <csignal>

LinuxServices::LinuxServices()
    : clock(std::make_unique<SystemClock>()), scheduler(std::make_unique<QtScheduler>()),
      settings(std::make_unique<IniSettingsStore>()), sounds(std::make_unique<CanberraSoundPlayer>()) {}

LinuxServices::~LinuxServices() = default;

AppDelegate::AppDelegate(BundleInfo bundle, QObject* parent)
    : QObject(parent), m_bundle(std::move(bundle)),
      m_models(std::make_unique<Models>(
          ModelServices{*m_services.clock, *m_services.scheduler, *m_services.settings})) {}

AppDelegate::~AppDelegate() = default;

QString AppDelegate::aboutVersion(const BundleInfo& bundle) {
    return bundle.shortVersion.isEmpty() ? QStringLiteral("1") : bundle.shortVersion;
}

void AppDelegate::wireTimer(Models& models, SoundPlayer& sounds) {
    NotchState& state = models.state;
    models.timer.onFinish = [&state, &sounds] {
        if (state.timerSound())
            sounds.play(SystemSound::Glass);
        state.showPeek(Peek::timerDone(), 6);
    };
    models.timer.onFocusStep = [&state, &sounds](bool breakBegins) {
        if (state.timerSound())
            sounds.play(breakBegins ? SystemSound::Glass : SystemSound::Hero);
        state.showPeek(Peek::focus(breakBegins), 6);
    };
}

void AppDelegate::applicationDidFinishLaunching() {
    // Model callbacks, in launch order.
    wireTimer(*m_models, *m_services.sounds);

    // Writes into a child's input pipe after the child exited must fail, not end the process.
    std::signal(SIGPIPE, SIG_IGN);
}

void AppDelegate::applicationWillTerminate() {}
