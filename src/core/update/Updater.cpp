// SPDX-License-Identifier: GPL-3.0-or-later
#include "Updater.h"

#include "core/state/SettingsTable.h"
#include "core/update/Feed.h"
#include "platform/BackgroundTasks.h"
#include "platform/UpdateFiles.h"

#include <QCoreApplication>

namespace {

// With no version text, a sentence that names no version is used.
QString couldNotInstall(const QString& version) {
    if (version.isEmpty())
        return QStringLiteral("The update couldn't be installed. Tobrin will try again later.");
    return QStringLiteral("Version %1 couldn't be installed. Tobrin will try again later.").arg(version);
}

} // namespace

// Defaults are registered before the autoUpdate flag is read, so an unset flag takes its
// registered default. m_self holds the pointer that delayed callbacks reach this object through.
Updater::Updater(Config config, Services services, SettingsStore& settings, Scheduler& scheduler,
                 QObject* parent)
    : QObject(parent), m_config(std::move(config)), m_services(services), m_defaults(settings),
      m_scheduler(scheduler), m_self(std::make_shared<Updater*>(this)) {
    m_defaults.registerDefaults(Settings::registeredDefaults());
    m_automatic = m_defaults.boolValue(Settings::keyOf(Settings::flagNamed("autoUpdate")));
}

// Clearing the shared pointee makes any timer step or background result that still reaches it do
// nothing.
Updater::~Updater() {
    *m_self = nullptr;
}

// Installation is tested first, so a managed copy reports managed even without a key. The built-in
// key must decode to exactly the key size.
Updater::Availability Updater::availability() const {
    if (m_config.installation != Installation::bundle)
        return Availability::managed;
    if (!UpdateRules::decodePublicKey(m_config.fetch.publicKey))
        return Availability::noKey;
    return Availability::on;
}

// Setting the current value writes nothing and emits no signal.
void Updater::setAutomatic(bool automatic) {
    if (automatic == m_automatic)
        return;
    m_automatic = automatic;
    m_defaults.setBool(Settings::keyOf(Settings::flagNamed("autoUpdate")), automatic);
    emit automaticChanged();
}

void Updater::start() {
    if (m_config.installation == Installation::bundle) {
        // A swap that leaves an older build running did not install the one
        // it was started for.
        const auto attempt = m_services.files.takeInstallAttempt();
        // The recorded attempt is taken, so it is seen once. For example, attempt 43 while build
        // 42 runs means the swap failed, so 43 is held and the failure shown. An attempt at or
        // below the running build shows nothing.
        if (attempt && attempt->build > m_config.fetch.currentBuild) {
            m_heldBuild = attempt->build;
            setStatus(couldNotInstall(attempt->version));
        }
        // This copy runs, so the one the swap parked is no longer needed, even
        // when this build no longer checks for updates.
        if (m_services.files.hasParkedCopy())
            m_services.files.removeParkedCopy();
    }
    // Without availability no timers are created, so no check or install ever runs on its own.
    if (availability() != Availability::on)
        return;
    const std::weak_ptr<Updater*> self = m_self;
    // Each timer step goes through the weak pointer and the pointee, so it does nothing once the
    // updater is gone.
    const auto later = [self](void (*step)(Updater&)) {
        return [self, step] {
            if (const auto updater = self.lock(); updater && *updater)
                step(**updater);
        };
    };
    m_timers.push_back(
        m_scheduler.after(firstCheckDelay, later([](Updater& u) { u.check(CheckKind::automatic); })));
    m_timers.push_back(m_scheduler.every(checkInterval, later([](Updater& u) { u.scheduledCheck(); })));
    m_timers.push_back(m_scheduler.every(installInterval, later([](Updater& u) { u.installWhenQuiet(); })));
}

void Updater::scheduledCheck() {
    m_heldBuild.reset();
    check(CheckKind::automatic);
}

// m_busy stops a second check while one is in flight. With a build already staged, a manual check
// installs it and an automatic one does nothing.
void Updater::check(CheckKind kind) {
    if (availability() != Availability::on || m_busy)
        return;
    if (m_readyApp) {
        if (kind == CheckKind::manual)
            install();
        return;
    }
    // With automatic updates off, only manual checks go on.
    if (kind == CheckKind::automatic && !m_automatic)
        return;

    setBusy(true);
    setStatus(QStringLiteral("Checking for updates…"));
    const std::weak_ptr<Updater*> self = m_self;
    // The request and services are copied into the work. The returned step runs on the main thread
    // and reaches finish only if the updater still exists.
    m_services.tasks.run(
        [self, kind, request = m_config.fetch, services = m_services]() -> std::function<void()> {
            const UpdateResult result =
                UpdateFetch::run(request, services.network, services.signatures, services.files);
            return [self, kind, result] {
                if (const auto updater = self.lock(); updater && *updater)
                    (*updater)->finish(result, kind);
            };
        });
}

void Updater::finish(const UpdateResult& result, CheckKind kind) {
    // Busy is cleared first, so the install below or a later check is not blocked.
    setBusy(false);
    switch (result.kind) {
    case UpdateResult::Kind::failed:
        setStatus(result.message);
        return;
    case UpdateResult::Kind::upToDate:
        setStatus(QStringLiteral("You have the newest version."));
        return;
    case UpdateResult::Kind::ready:
        m_readyApp = result.app;
        m_readyVersion = result.version;
        m_readyBuild = result.build;
        emit readyVersionChanged();
        // A staged build equal to the held one is not installed automatically. Its failure message
        // is kept, and a manual check still tries it.
        if (isHeld()) {
            setStatus(couldNotInstall(result.version));
            if (kind == CheckKind::manual)
                install();
            return;
        }
        setStatus(
            QStringLiteral("Version %1 is ready. It installs when Tobrin isn't busy.").arg(result.version));
        if (kind == CheckKind::manual)
            install();
        else
            installWhenQuiet();
        return;
    }
}

// This needs a staged build, automatic updates on and no hold. An empty isQuiet counts as not
// quiet, so nothing installs.
void Updater::installWhenQuiet() {
    if (!m_readyApp || !m_automatic || isHeld())
        return;
    if (isQuiet && isQuiet())
        install();
}

void Updater::install() {
    if (!m_readyApp)
        return;
    if (!m_services.files.canReplaceBundle()) {
        setStatus(QStringLiteral("Move Tobrin into a folder you can write to, then it can update itself."));
        return;
    }
    // The swap is given this process's id. Only after it starts does the program end, through
    // terminate or else by quitting the Qt application.
    if (!m_services.files.startSwap(m_config.processId)) {
        setStatus(QStringLiteral("The update couldn't start. Tobrin will try again later."));
        return;
    }
    if (terminate)
        terminate();
    else
        QCoreApplication::quit();
}

// The running version is stored on every call, so a second call in the same launch returns
// nothing. A first launch with nothing stored also returns nothing. For example, stored "1.2" with
// running "1.3" returns "1.2".
std::optional<QString> Updater::justUpdatedFrom() {
    const QString key = Settings::keyOf(Settings::textNamed("lastRunVersion"));
    const std::optional<QString> previous = m_defaults.stringValue(key);
    const QString running = m_config.fetch.versionText;
    m_defaults.setString(key, running);
    if (previous && *previous != running)
        return previous;
    return std::nullopt;
}

// An unchanged value emits no signal. The same rule holds for busy below.
void Updater::setStatus(const QString& status) {
    if (status == m_status)
        return;
    m_status = status;
    emit statusChanged();
}

void Updater::setBusy(bool busy) {
    if (busy == m_busy)
        return;
    m_busy = busy;
    emit busyChanged();
}
