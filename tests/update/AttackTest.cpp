// SPDX-License-Identifier: GPL-3.0-or-later
#include "ArchiveBuilder.h"
#include "UpdateSandbox.h"
#include "core/update/UpdateFetch.h"

#include <filesystem>
#include <functional>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace {

namespace fs = std::filesystem;
using Mode = UpdateServer::Route::Mode;

// A manifest with the sandbox's identifier, version 0.2.0 and build 2. Most cases use it, so only
// the thing under test differs from a valid release.
const std::string goodManifest = ArchiveBuilder::manifest(UpdateSandbox::identifier, "0.2.0", "2");

// `name` becomes the gtest parameter name, `arrange` sets up the sandbox's server routes, and
// `status` is the sentence the updater must end on.
struct AttackCase {
    const char* name;
    std::function<void(UpdateSandbox&)> arrange;
    QString status;
    // Whether the attack got past the signature, so staging was rebuilt.
    bool reachesStaging = false;
    // Seconds of silence before a download is given up, for the stalling servers.
    double timeout = 20;
};

class Attacks : public ::testing::TestWithParam<AttackCase> {};

// Each case runs one check against its arranged server. The check must finish on the expected
// status, with nothing ready and no terminations. The bundle and everything under the root outside
// staging must be byte for byte as before. The size case writes 3 << 20 zeros, more than the 1 <<
// 20 given in the limits here.
TEST_P(Attacks, AreRefusedWithoutWritingOutsideStagingOrTouchingTheBundle) {
    UpdateSandbox sandbox;
    ASSERT_TRUE(sandbox.server.isListening());
    ASSERT_TRUE(TestKeys::shared().maker.isValid());
    GetParam().arrange(sandbox);

    Updater::Config config = sandbox.config();
    config.fetch.feedTimeout = GetParam().timeout;
    config.fetch.archiveTimeout = GetParam().timeout;
    sandbox.makeUpdater(config, SafeUnpacker::Limits{1 << 20, 1000});
    const auto bundleBefore = snapshotTree(sandbox.bundleDir());
    // Staging is left out of the snapshot because cases that get past the signature rebuild it.
    const auto outsideBefore = snapshotTree(sandbox.root(), sandbox.stagingDir());

    // Asserted, because a check that never completes would leave the status comparisons
    // meaningless.
    ASSERT_TRUE(sandbox.checkAndWait());
    EXPECT_EQ(sandbox.updater->status(), GetParam().status);
    EXPECT_FALSE(sandbox.updater->readyVersion());
    EXPECT_EQ(sandbox.terminations, 0);
    EXPECT_EQ(snapshotTree(sandbox.bundleDir()), bundleBefore);
    EXPECT_EQ(snapshotTree(sandbox.root(), sandbox.stagingDir()), outsideBefore);
    if (!GetParam().reachesStaging) {
        EXPECT_FALSE(fs::exists(sandbox.stagingDir())) << "nothing may be written before the signature holds";
    }
}

// XOR 0x10 on the middle byte changes the archive while keeping its length; a 1000-byte archive
// has byte 500 changed.
std::string flipOneBit(std::string bytes) {
    bytes[bytes.size() / 2] ^= 0x10;
    return bytes;
}

// Replaces the value of one key of the feed the tool wrote.
std::string withField(std::string feed, const std::string& key, const std::string& json) {
    const size_t start = feed.find("\"" + key + "\": ");
    const size_t valueStart = start + key.size() + 4;
    const size_t end =
        feed.find_first_of(",\n}", feed[valueStart] == '"' ? feed.find('"', valueStart + 1) : valueStart);
    return feed.substr(0, valueStart) + json + feed.substr(end);
}

// One sentence for each stage where a check can fail: reaching or reading the feed, downloading,
// the signature, unpacking, and the checks after unpacking.
const QString reach = QStringLiteral("Couldn't reach the update page. Tobrin will try again later.");
const QString download = QStringLiteral("The update didn't download. Tobrin will try again later.");
const QString signature =
    QStringLiteral("An update was found but its signature didn't match, so it wasn't installed.");
const QString unpacked = QStringLiteral("The update couldn't be unpacked.");
const QString checks = QStringLiteral("The update didn't pass its checks, so it wasn't installed.");

INSTANTIATE_TEST_SUITE_P(
    Update, Attacks,
    ::testing::Values(
        AttackCase{"flippedBitInTheArchive",
                   [](UpdateSandbox& s) {
                       // The feed signs the original archive, but the route then serves the
                       // flipped copy in its place.
                       const std::string archive = UpdateSandbox::release(goodManifest, "#!/bin/sh\n");
                       s.publish(archive);
                       s.server.route("/Tobrin.tar.zst", {200, flipOneBit(archive)});
                   },
                   signature},
        AttackCase{"signedByAnotherKey",
                   [](UpdateSandbox& s) {
                       // The feed is signed with the stranger key instead of the sandbox's own.
                       const std::string archive = UpdateSandbox::release(goodManifest, "#!/bin/sh\n");
                       s.server.route("/Tobrin.tar.zst", {200, archive});
                       s.server.route("/update.json",
                                      {200, s.signedFeed(archive, s.server.url("/Tobrin.tar.zst"), 2,
                                                         TestKeys::shared().stranger)});
                   },
                   signature},
        AttackCase{"signatureNotBase64",
                   [](UpdateSandbox& s) {
                       // The feed is signed correctly, then its signature field is replaced by
                       // text that is not base64.
                       const std::string archive = UpdateSandbox::release(goodManifest, "#!/bin/sh\n");
                       s.server.route("/Tobrin.tar.zst", {200, archive});
                       s.server.route(
                           "/update.json",
                           {200, withField(s.signedFeed(archive, s.server.url("/Tobrin.tar.zst"), 2),
                                           "signature", "\"@@not*base64@@\"")});
                   },
                   signature},
        AttackCase{"feedOffersTheRunningBuild",
                   [](UpdateSandbox& s) {
                       // A feed offering a build that is not newer ends on "newest version" with
                       // nothing staged; the next case is the same with build 0.
                       s.publish(UpdateSandbox::release(
                                     ArchiveBuilder::manifest(UpdateSandbox::identifier, "0.0.9", "0"),
                                     "#!/bin/sh\n"),
                                 1);
                   },
                   QStringLiteral("You have the newest version.")},
        AttackCase{
            "feedOffersAnOlderBuild",
            [](UpdateSandbox& s) { s.publish(UpdateSandbox::release(goodManifest, "#!/bin/sh\n"), 0); },
            QStringLiteral("You have the newest version.")},
        AttackCase{"signedOldArchiveReplayedUnderAHigherFeedBuild",
                   [](UpdateSandbox& s) {
                       // The archive is signed but its manifest says build 1 while the feed claims
                       // 9. The signature holds, so staging is rebuilt, and the mismatch is caught
                       // by the later checks.
                       s.publish(UpdateSandbox::release(
                                     ArchiveBuilder::manifest(UpdateSandbox::identifier, "0.1.0", "1"),
                                     "#!/bin/sh\n"),
                                 9);
                   },
                   checks, true},
        AttackCase{"archiveOfAnotherProgram",
                   [](UpdateSandbox& s) {
                       // A signed archive whose manifest names another identifier.
                       s.publish(UpdateSandbox::release(
                           ArchiveBuilder::manifest("org.example.other", "0.2.0", "2"), "#!/bin/sh\n"));
                   },
                   checks, true},
        AttackCase{
            "archiveWithoutTheBundleFolder",
            [](UpdateSandbox& s) { s.publish(ArchiveBuilder().file("manifest.json", goodManifest).bytes()); },
            checks, true},
        AttackCase{
            "zipSlip",
            [](UpdateSandbox& s) {
                // A valid bundle plus one entry whose path climbs two levels out.
                s.publish(
                    ArchiveBuilder().bundle(goodManifest, "#!/bin/sh\n").file("../../x", "pwned").bytes());
            },
            unpacked, true},
        AttackCase{"symlinkOutsideAndAFileWrittenThroughIt",
                   [](UpdateSandbox& s) {
                       // An absolute symlink to a path under the sandbox root, then a file written
                       // through it.
                       s.publish(ArchiveBuilder()
                                     .bundle(goodManifest, "#!/bin/sh\n")
                                     .symlink("Tobrin/share/evil", s.root() + "/victim")
                                     .file("Tobrin/share/evil/pwned", "pwned")
                                     .bytes());
                   },
                   unpacked, true},
        AttackCase{"relativeSymlinkClimbingOutAndAFileWrittenThroughIt",
                   [](UpdateSandbox& s) {
                       // The same route with a relative target that climbs out.
                       s.publish(ArchiveBuilder()
                                     .bundle(goodManifest, "#!/bin/sh\n")
                                     .symlink("Tobrin/evil", "../../../../victim")
                                     .file("Tobrin/evil/pwned", "pwned")
                                     .bytes());
                   },
                   unpacked, true},
        AttackCase{"linkToTheBundlesParentThenALinkThroughIt",
                   [](UpdateSandbox& s) {
                       // Neither link points outside on its face. Only following the first through
                       // the second leaves the bundle.
                       s.publish(ArchiveBuilder()
                                     .bundle(goodManifest, "#!/bin/sh\n")
                                     .symlink("Tobrin/lib/up", "../..")
                                     .symlink("Tobrin/share/outside", "../lib/up/secret.txt")
                                     .bytes());
                   },
                   unpacked, true},
        AttackCase{"hardLinkCarryingDataOverTheBridge",
                   [](UpdateSandbox& s) {
                       // The hand-written format makes a hard link onto the bridge script that
                       // carries 4096 bytes of its own.
                       s.publish(
                           ArchiveBuilder(ArchiveBuilder::Format::handWrittenPax)
                               .bundle(goodManifest, "#!/bin/sh\n")
                               .hardlink("Tobrin/lib/tobrin/copy.pl", "Tobrin/lib/tobrin/nowplaying.pl", 4096)
                               .bytes());
                   },
                   unpacked, true},
        AttackCase{"mainProgramLinkedOutsideTheBundle",
                   [](UpdateSandbox& s) {
                       // The main program is a symlink to /bin/sh instead of a file in the bundle.
                       s.publish(ArchiveBuilder()
                                     .directory("Tobrin")
                                     .file("Tobrin/manifest.json", goodManifest)
                                     .symlink("Tobrin/bin/tobrin", "/bin/sh")
                                     .bytes());
                   },
                   unpacked, true},
        AttackCase{"mainProgramNotExecutable",
                   [](UpdateSandbox& s) {
                       // The main program is present but has mode 0644, with no execute bit.
                       s.publish(ArchiveBuilder()
                                     .directory("Tobrin")
                                     .file("Tobrin/manifest.json", goodManifest)
                                     .file("Tobrin/bin/tobrin", "#!/bin/sh\n", 0644)
                                     .bytes());
                   },
                   checks, true},
        AttackCase{"archiveOverTheSizeLimit",
                   [](UpdateSandbox& s) {
                       // 3 << 20 zeros are 3 MiB, against the 1 << 20 passed in the limits.
                       s.publish(ArchiveBuilder()
                                     .bundle(goodManifest, "#!/bin/sh\n")
                                     .zeros("Tobrin/share/bomb", 3 << 20)
                                     .bytes());
                   },
                   unpacked, true},
        AttackCase{"feedNotJson",
                   [](UpdateSandbox& s) {
                       // The feed route answers 200 with HTML instead of JSON.
                       s.server.route("/update.json", {200, "<html>hi</html>"});
                   },
                   reach},
        AttackCase{"feedOfTheWrongShape",
                   [](UpdateSandbox& s) {
                       // The build field becomes the string "2" instead of a number.
                       const std::string archive = UpdateSandbox::release(goodManifest, "#!/bin/sh\n");
                       s.publish(archive);
                       s.server.route(
                           "/update.json",
                           {200, withField(s.signedFeed(archive, s.server.url("/Tobrin.tar.zst"), 2), "build",
                                           "\"2\"")});
                   },
                   reach},
        AttackCase{"feedMissing", [](UpdateSandbox&) {}, reach},
        AttackCase{"feedTooLarge",
                   [](UpdateSandbox& s) {
                       // The feed is 3 MiB of spaces.
                       s.server.route("/update.json", {200, std::string(3 << 20, ' ')});
                   },
                   reach},
        AttackCase{"feedWithoutALengthThatNeverEnds",
                   [](UpdateSandbox& s) {
                       // The feed is chunked and never ends, so no length or end ever arrives.
                       s.server.route("/update.json", {200, "{\"version\": \"", Mode::endlessChunked});
                   },
                   reach},
        AttackCase{"feedServerStopsHalfway",
                   [](UpdateSandbox& s) {
                       // The archive is published first, then the feed route is replaced by one
                       // that stops halfway. The 1.5 s timeout ends the stall quickly.
                       s.publish(UpdateSandbox::release(goodManifest, "#!/bin/sh\n"));
                       s.server.route("/update.json",
                                      {200,
                                       s.signedFeed(UpdateSandbox::release(goodManifest, "#!/bin/sh\n"),
                                                    s.server.url("/Tobrin.tar.zst"), 2),
                                       Mode::stopHalfway});
                   },
                   reach, false, 1.5},
        AttackCase{"feedServerNeverAnswers",
                   [](UpdateSandbox& s) {
                       // The feed server never answers; the 1.5 s timeout gives up quickly.
                       s.server.route("/update.json", {200, "{}", Mode::neverAnswer});
                   },
                   reach, false, 1.5},
        AttackCase{"archiveServerStopsHalfway",
                   [](UpdateSandbox& s) {
                       // The archive server stops halfway; the 1.5 s timeout gives up quickly.
                       const std::string archive = UpdateSandbox::release(goodManifest, "#!/bin/sh\n");
                       s.publish(archive);
                       s.server.route("/Tobrin.tar.zst", {200, archive, Mode::stopHalfway});
                   },
                   download, false, 1.5},
        AttackCase{"archiveServerClosesHalfway",
                   [](UpdateSandbox& s) {
                       // The archive server closes the connection halfway, so no timeout is
                       // needed.
                       const std::string archive = UpdateSandbox::release(goodManifest, "#!/bin/sh\n");
                       s.publish(archive);
                       s.server.route("/Tobrin.tar.zst", {200, archive, Mode::closeHalfway});
                   },
                   download},
        AttackCase{"archiveServerNeverAnswers",
                   [](UpdateSandbox& s) {
                       // The archive server never answers; the 1.5 s timeout gives up quickly.
                       s.publish(UpdateSandbox::release(goodManifest, "#!/bin/sh\n"));
                       s.server.route("/Tobrin.tar.zst", {200, "", Mode::neverAnswer});
                   },
                   download, false, 1.5},
        AttackCase{"archiveOnPlainHttpElsewhere",
                   [](UpdateSandbox& s) {
                       // The url field points to plain http on another host, and the archive route
                       // is never set.
                       const std::string archive = UpdateSandbox::release(goodManifest, "#!/bin/sh\n");
                       s.server.route(
                           "/update.json",
                           {200, withField(s.signedFeed(archive, s.server.url("/Tobrin.tar.zst"), 2), "url",
                                           "\"http://updates.invalid/Tobrin.tar.zst\"")});
                   },
                   download},
        AttackCase{"archiveRedirectedToAFile",
                   [](UpdateSandbox& s) {
                       // The archive request is redirected to a file: URL.
                       s.publish(UpdateSandbox::release(goodManifest, "#!/bin/sh\n"));
                       s.server.route("/Tobrin.tar.zst", {302, "", Mode::whole, "file:///etc/passwd"});
                   },
                   download},
        AttackCase{"archiveRedirectedToPlainHttpElsewhere",
                   [](UpdateSandbox& s) {
                       // The archive request is redirected to plain http on another host.
                       s.publish(UpdateSandbox::release(goodManifest, "#!/bin/sh\n"));
                       s.server.route("/Tobrin.tar.zst",
                                      {302, "", Mode::whole, "http://updates.invalid/Tobrin.tar.zst"});
                   },
                   download},
        AttackCase{"feedRedirectedToFtp",
                   [](UpdateSandbox& s) {
                       // The feed request is redirected to an ftp URL.
                       s.server.route("/update.json", {302, "", Mode::whole, "ftp://127.0.0.1/update.json"});
                   },
                   reach}),
    [](const auto& info) { return std::string(info.param.name); });

// Stands for another process that rewrites the saved archive the moment it is
// on disk, between the signature check and the unpacking.
class ArchiveRewrittenOnDisk final : public UpdateFiles {
public:
    // Forwards every call to the wrapped UpdateFiles. Only saveArchive adds anything: after the
    // real save, every file in staging is overwritten with the replacement bytes.
    ArchiveRewrittenOnDisk(UpdateFiles& files, std::string replacement)
        : m_files(files), m_replacement(std::move(replacement)) {}

    QString stagingDir() const override { return m_files.stagingDir(); }
    bool prepareStaging() override { return m_files.prepareStaging(); }
    bool saveArchive(const QByteArray& bytes) override {
        const bool saved = m_files.saveArchive(bytes);
        // Every file in the folder is rewritten, whatever name the archive was saved under.
        for (const QFileInfo& file : QDir(stagingDir()).entryInfoList(QDir::Files))
            writeBinaryFile(file.filePath().toStdString(), m_replacement);
        return saved;
    }
    bool unpackArchive(const QByteArray& verified) override { return m_files.unpackArchive(verified); }
    std::optional<BundleManifest> inspectCandidate() override { return m_files.inspectCandidate(); }
    QString candidatePath() const override { return m_files.candidatePath(); }
    bool canReplaceBundle() const override { return m_files.canReplaceBundle(); }
    bool startSwap(qint64 processId) override { return m_files.startSwap(processId); }
    std::optional<InstallAttempt> takeInstallAttempt() override { return m_files.takeInstallAttempt(); }
    bool hasParkedCopy() const override { return m_files.hasParkedCopy(); }
    void removeParkedCopy() override { m_files.removeParkedCopy(); }

private:
    UpdateFiles& m_files;
    std::string m_replacement;
};

// The disk copy is swapped for a forged archive right after saving. The unpacked program must
// still be the signed one, so unpacking uses the bytes handed to unpackArchive, not what the disk
// now holds.
TEST(UpdateCheck, UnpacksTheBytesItVerifiedNotWhatTheDiskHoldsLater) {
    UpdateSandbox sandbox;
    const std::string program = "#!/bin/sh\necho signed\n";
    sandbox.publish(UpdateSandbox::release(goodManifest, program));
    const std::string forged = UpdateSandbox::release(goodManifest, "#!/bin/sh\necho forged\n");

    BundleUpdateFiles files(QString::fromStdString(sandbox.stagingDir()),
                            QString::fromStdString(sandbox.bundleDir()));
    ArchiveRewrittenOnDisk rewritten(files, forged);
    QtHttpGetter network;
    SodiumSignatureCheck signatures;
    // Runs the fetch directly, on this thread, with the real Qt network getter and the sodium
    // signature check.
    const UpdateResult result = UpdateFetch::run(sandbox.config().fetch, network, signatures, rewritten);
    ASSERT_EQ(result.kind, UpdateResult::Kind::ready) << result.message.toStdString();
    EXPECT_EQ(readBinaryFile(result.app.toStdString() + "/bin/tobrin"), program);
}

// The feed never answers, so a check that blocked the main thread would hang here. Instead check()
// returns at once with the updater busy. Event processing then sees the request arrive (exactly
// one), and the updater is still busy.
TEST(UpdateCheck, RunsOffTheMainThread) {
    UpdateSandbox sandbox;
    sandbox.server.route("/update.json", {200, "{}", Mode::neverAnswer});
    Updater& updater = sandbox.makeUpdater(sandbox.config());
    updater.check(Updater::CheckKind::manual);
    EXPECT_TRUE(updater.isBusy());
    // The main thread is back while the request waits for an answer.
    const QDeadlineTimer deadline(60 * 1000);
    // Events are pumped in 50 ms slices until the request is seen. The 60 s deadline ends the loop
    // if it never comes.
    while (sandbox.server.requestCount("/update.json") == 0 && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    EXPECT_EQ(sandbox.server.requestCount("/update.json"), 1);
    EXPECT_TRUE(updater.isBusy());
}

} // namespace
