// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "TemporaryFolder.h"
#include "UpdateServer.h"
#include "UpdateTestSupport.h"
#include "core/update/Updater.h"
#include "platform/fake/ManualScheduler.h"
#include "platform/fake/MemorySettingsStore.h"
#include "platform/linux/BundleUpdateFiles.h"
#include "platform/linux/QtBackgroundTasks.h"
#include "platform/linux/QtHttpGetter.h"
#include "platform/linux/SodiumSignatureCheck.h"

#include <memory>
#include <string>

// The maker's keys for the whole test run, made by the signing tool.
struct TestKeys {
    tobrin::test::TemporaryFolder folder;
    Signer maker{folder.path(), "maker"};
    Signer stranger{folder.path(), "stranger"};

    static TestKeys& shared();
};

// A running bundle (version 0.1.0, build 1) in a folder of its own, a staging
// folder beside a folder an attacker would like to reach, a loopback update
// server, and an updater on the real Linux services.
class UpdateSandbox {
public:
    static constexpr const char* identifier = "com.tobrin.notch";

    explicit UpdateSandbox(const std::string& program = "#!/bin/sh\nexit 0\n");
    ~UpdateSandbox();

    const std::string& root() const { return m_root.path(); }
    std::string bundleDir() const { return root() + "/apps/Tobrin"; }
    std::string stagingDir() const {
        return BundleUpdateFiles::standardStagingDir(QString::fromStdString(bundleDir())).toStdString();
    }

    Updater::Config config() const;
    Updater& makeUpdater(const Updater::Config& config, SafeUnpacker::Limits limits = {});
    // Runs one manual check and waits, with a generous bound, until it ends.
    bool checkAndWait();

    // A bundle archive as the maker would publish it.
    static std::string release(const std::string& manifestJson, const std::string& program);
    // The feed the signing tool writes for these archive bytes.
    std::string signedFeed(const std::string& archive, const std::string& url, long long build,
                           const Signer& signer = TestKeys::shared().maker) const;
    // Serves the archive at /Tobrin.tar.zst and a feed signed for it at /update.json.
    void publish(const std::string& archive, long long build = 2);

    UpdateServer server;
    int terminations = 0;

private:
    tobrin::test::TemporaryFolder m_root;
    QtHttpGetter m_network;
    SodiumSignatureCheck m_signatures;
    std::unique_ptr<BundleUpdateFiles> m_files;
    QtBackgroundTasks m_tasks;
    MemorySettingsStore m_settings;
    ManualScheduler m_scheduler;

public:
    std::unique_ptr<Updater> updater;
};
