// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/update/Updater.h"
#include "platform/fake/ManualScheduler.h"
#include "platform/fake/MemorySettingsStore.h"
#include "platform/fake/UpdateFakes.h"

#include <memory>

#include <gtest/gtest.h>

namespace updatetest {

// An updater on in-memory services: a feed at feedUrl offers build 5
// ("1.5") of a signed archive at archiveUrl, over a running build 4 ("1.4").
inline const QUrl feedUrl(QStringLiteral("https://updates.example/update.json"));
// The archive address the feed names unless serveFeed is given another; the network table answers
// it with the bytes "archive bytes".
inline const QUrl archiveUrl(QStringLiteral("https://updates.example/Tobrin-1.5.tar.zst"));
inline const QString identifier = QStringLiteral("com.tobrin.notch");
inline const QString readyStatus =
    QStringLiteral("Version 1.5 is ready. It installs when Tobrin isn't busy.");

// Each test builds its Updater through make, which replaces the one before, so a test may make
// several in turn over the same fakes, settings and scheduler; whatever a test changes on the
// fakes before make is what the new updater meets.
class UpdaterTest : public ::testing::Test {
protected:
    UpdaterTest() {
        // The unpacked archive's manifest carries the config's identifier and build "5", matching
        // the feed; the failure cases edit these fields.
        files.candidate =
            BundleManifest{identifier, QStringLiteral("1.5"), QStringLiteral("5"), "bin/tobrin"};
        network.replies.insert(archiveUrl, TableHttpGetter::ok("archive bytes"));
        serveFeed(5);
    }

    // A running build 4 ("1.4") that trusts the fake's good key, so the feed's build 5 counts as
    // newer.
    Updater::Config config() const {
        Updater::Config config;
        config.fetch.feedUrl = feedUrl;
        config.fetch.publicKey = signatures.goodKey.toBase64();
        config.fetch.identifier = identifier;
        config.fetch.versionText = QStringLiteral("1.4");
        config.fetch.currentBuild = 4;
        config.installation = Updater::Installation::bundle;
        config.processId = 4242;
        return config;
    }

    Updater& make(const Updater::Config& config) {
        updater = std::make_unique<Updater>(config, Updater::Services{network, signatures, files, tasks},
                                            settings, scheduler);
        // Counts terminations instead of quitting, so tests can see whether an install went
        // through.
        updater->terminate = [this] { ++terminations; };
        return *updater;
    }
    Updater& make() { return make(config()); }

    void serveFeed(qint64 build, const QByteArray& signature = {},
                   const QString& url = archiveUrl.toString()) {
        // Only a null array stands for the good signature; a non-null value, even an empty one,
        // goes into the feed as it is.
        const QByteArray sig = signature.isNull() ? signatures.goodSignature.toBase64() : signature;
        network.replies.insert(feedUrl,
                               TableHttpGetter::ok(QStringLiteral(R"({"version":"1.5","build":%1,"url":"%2",)"
                                                                  R"("signature":"%3","notes":"Fixes"})")
                                                       .arg(build)
                                                       .arg(url, QString::fromLatin1(sig))
                                                       .toUtf8()));
    }

    // One check through its background task, without installing.
    void checkOnce(Updater::CheckKind kind = Updater::CheckKind::automatic) {
        updater->check(kind);
        // check only queues the work; runAll runs it here, so the updater's result has arrived
        // when this returns.
        tasks.runAll();
    }

    TableHttpGetter network;
    FakeSignatureCheck signatures;
    MemoryUpdateFiles files;
    ManualBackgroundTasks tasks;
    MemorySettingsStore settings;
    ManualScheduler scheduler;
    std::unique_ptr<Updater> updater;
    int terminations = 0;
};

} // namespace updatetest
