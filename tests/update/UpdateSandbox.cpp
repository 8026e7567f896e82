// SPDX-License-Identifier: GPL-3.0-or-later
#include "UpdateSandbox.h"

#include "ArchiveBuilder.h"

#include <filesystem>

#include <QCoreApplication>
#include <QDeadlineTimer>

namespace fs = std::filesystem;

// One key set per process, made on first use, so the signing tool runs keygen once for all tests.
TestKeys& TestKeys::shared() {
    static TestKeys keys;
    return keys;
}

// Lays out an installed bundle at version 0.1.0, build 1, matching config(), so a feed published
// with build 2 reads as newer. The program gets mode 0744 so it can run.
UpdateSandbox::UpdateSandbox(const std::string& program) {
    fs::create_directories(bundleDir() + "/bin");
    fs::create_directories(bundleDir() + "/lib/tobrin");
    fs::create_directories(root() + "/cache/com.tobrin.notch");
    fs::create_directories(root() + "/victim");
    writeBinaryFile(bundleDir() + "/manifest.json", ArchiveBuilder::manifest(identifier, "0.1.0", "1"));
    writeBinaryFile(bundleDir() + "/bin/tobrin", program);
    fs::permissions(bundleDir() + "/bin/tobrin",
                    fs::perms::owner_all | fs::perms::group_read | fs::perms::others_read);
    writeBinaryFile(bundleDir() + "/lib/tobrin/nowplaying.pl", "#!/usr/bin/perl\n");
}

UpdateSandbox::~UpdateSandbox() {
    // The updater goes first; a check still under way ends with the network.
    m_network.abortAll();
    updater.reset();
}

// A config for the sandbox bundle: the feed comes from the loopback server and is checked against
// the maker's public key, and the installed version and build match what the constructor wrote.
Updater::Config UpdateSandbox::config() const {
    Updater::Config config;
    config.fetch.feedUrl = QUrl(QString::fromStdString(server.url("/update.json")));
    config.fetch.publicKey = QByteArray::fromStdString(TestKeys::shared().maker.publicKey());
    config.fetch.identifier = QString::fromLatin1(identifier);
    config.fetch.versionText = QStringLiteral("0.1.0");
    config.fetch.currentBuild = 1;
    config.installation = Updater::Installation::bundle;
    config.processId = 0;
    return config;
}

// The file service must exist before the updater, which holds a reference to *m_files. terminate
// only counts calls, so a test can see that the updater would have ended the process without it
// ending.
Updater& UpdateSandbox::makeUpdater(const Updater::Config& config, SafeUnpacker::Limits limits) {
    m_files = std::make_unique<BundleUpdateFiles>(QString::fromStdString(stagingDir()),
                                                  QString::fromStdString(bundleDir()), limits);
    updater = std::make_unique<Updater>(config, Updater::Services{m_network, m_signatures, *m_files, m_tasks},
                                        m_settings, m_scheduler);
    updater->terminate = [this] { ++terminations; };
    return *updater;
}

bool UpdateSandbox::checkAndWait() {
    updater->check(Updater::CheckKind::manual);
    // Events are pumped because network replies and background tasks finish only through the Qt
    // event loop. Returns false if the check is still busy after 120 s.
    const QDeadlineTimer deadline(120 * 1000);
    while (updater->isBusy() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    return !updater->isBusy();
}

std::string UpdateSandbox::release(const std::string& manifestJson, const std::string& program) {
    return ArchiveBuilder().bundle(manifestJson, program).bytes();
}

std::string UpdateSandbox::signedFeed(const std::string& archive, const std::string& url, long long build,
                                      const Signer& signer) const {
    // The signing tool reads the archive from a path, so the bytes go to a file that is deleted
    // once the feed is made.
    const std::string path = root() + "/release.archive";
    writeBinaryFile(path, archive);
    const std::string feed = signer.feed(path, url, "0.2.0", build);
    fs::remove(path);
    return feed;
}

void UpdateSandbox::publish(const std::string& archive, long long build) {
    server.route("/Tobrin.tar.zst", {200, archive});
    // The feed names the server's own archive URL, so the updater downloads exactly the bytes that
    // were signed.
    server.route("/update.json", {200, signedFeed(archive, server.url("/Tobrin.tar.zst"), build)});
}
