// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/state/SettingsWithDefaults.h"
#include "core/update/UpdateFetch.h"
#include "platform/Bundle.h"
#include "platform/Scheduler.h"

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include <QObject>
#include <QString>
#include <QUrl>

class BackgroundTasks;
class HttpGetter;
class SettingsStore;
class SignatureCheck;
class UpdateFiles;

// Keeps the program up to date from the maker's update feed: checks on a
// schedule or on request, has newer builds downloaded, verified and staged in
// a background task, and installs a staged build when the user asks or, with
// automatic updates on, when the program is idle. Runs on the main thread.
class Updater final : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString status READ status NOTIFY statusChanged)
    Q_PROPERTY(bool busy READ isBusy NOTIFY busyChanged)
    Q_PROPERTY(bool automatic READ isAutomatic WRITE setAutomatic NOTIFY automaticChanged)

public:
    // How this copy was installed, as far as updating goes.
    enum class Installation {
        bundle,  // a bundle folder the user can write: it updates itself
        managed, // the package manager's, or a folder the user cannot write
    };
    enum class Availability { on, managed, noKey };
    enum class CheckKind { automatic, manual };

    struct Config {
        FetchRequest fetch;
        Installation installation = Installation::managed;
        qint64 processId = 0;

        // The built-in key and the maker's feed for the running copy; a feed
        // override (a local server during development) counts only when it is
        // an address updates may travel over.
        static Config standard(const BundleInfo& bundle, Installation installation,
                               const QUrl& feedOverride = {});
    };

    struct Services {
        HttpGetter& network;
        SignatureCheck& signatures;
        UpdateFiles& files;
        BackgroundTasks& tasks;
    };

    static constexpr double firstCheckDelay = 60;
    static constexpr double checkInterval = 6 * 60 * 60;
    static constexpr double installInterval = 30;

    Updater(Config config, Services services, SettingsStore& settings, Scheduler& scheduler,
            QObject* parent = nullptr);
    ~Updater() override;

    // Asked before an automatic install; answers whether the user would not
    // notice the program going away for a moment.
    std::function<bool()> isQuiet = [] { return true; };
    // Ends the program once the swap script waits for it. Quits the Qt
    // application when not set.
    std::function<void()> terminate;

    QString status() const { return m_status; }
    bool isBusy() const { return m_busy; }
    std::optional<QString> readyVersion() const { return m_readyVersion; }
    std::optional<QString> readyApp() const { return m_readyApp; }
    bool isAutomatic() const { return m_automatic; }
    void setAutomatic(bool automatic);
    Availability availability() const;
    const QUrl& feedUrl() const { return m_config.fetch.feedUrl; }

    // Once at launch: the three timers, and the copy parked by a swap goes now
    // that its replacement runs.
    void start();
    void check(CheckKind kind);
    void install();
    // The version text of the previous launch when it differs from this one.
    std::optional<QString> justUpdatedFrom();

signals:
    void statusChanged();
    void busyChanged();
    void readyVersionChanged();
    void automaticChanged();

private:
    void installWhenQuiet();
    void finish(const UpdateResult& result, CheckKind kind);
    // The regular check: it also lets a build whose install failed be tried again.
    void scheduledCheck();
    bool isHeld() const { return m_heldBuild && m_readyApp && *m_heldBuild == m_readyBuild; }
    void setStatus(const QString& status);
    void setBusy(bool busy);

    Config m_config;
    Services m_services;
    SettingsWithDefaults m_defaults;
    Scheduler& m_scheduler;
    // Lets a background task that outlives the updater drop its result.
    std::shared_ptr<Updater*> m_self;

    QString m_status;
    bool m_busy = false;
    std::optional<QString> m_readyVersion;
    std::optional<QString> m_readyApp;
    qint64 m_readyBuild = 0;
    // A build a swap could not install: not installed automatically again
    // before the next regular check, so a failing swap is not retried every
    // minute.
    std::optional<qint64> m_heldBuild;
    bool m_automatic = true;
    std::vector<TaskHandle> m_timers;
};
