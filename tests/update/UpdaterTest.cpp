// SPDX-License-Identifier: GPL-3.0-or-later
#include "UpdaterFixture.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

using namespace updatetest;

// Times add up from start: the first check is queued at 60, the second at 60 + (checkInterval −
// 61) + 1 = checkInterval in total. serveFeed(4) offers the running build, so nothing is staged in
// between.
TEST_F(UpdaterTest, ChecksAMinuteAfterStartThenEverySixHours) {
    serveFeed(4);
    make().start();
    scheduler.advance(59);
    EXPECT_EQ(tasks.pendingCount(), 0);
    scheduler.advance(1);
    EXPECT_EQ(tasks.pendingCount(), 1);
    EXPECT_TRUE(updater->isBusy());
    EXPECT_EQ(updater->status(), QStringLiteral("Checking for updates…"));
    tasks.runAll();
    EXPECT_FALSE(updater->isBusy());
    EXPECT_EQ(updater->status(), QStringLiteral("You have the newest version."));

    scheduler.advance(Updater::checkInterval - 61);
    EXPECT_EQ(tasks.pendingCount(), 0);
    scheduler.advance(1);
    EXPECT_EQ(tasks.pendingCount(), 1);
}

// Turning automatic off emits automaticChanged once and stores false under "autoUpdate"; after
// that neither the first delay nor a whole interval queues anything, while a manual check still
// does.
TEST_F(UpdaterTest, WithAutomaticOffOnlyTheUserStartsChecks) {
    make().start();
    QSignalSpy changed(updater.get(), &Updater::automaticChanged);
    updater->setAutomatic(false);
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(settings.values().value(QStringLiteral("autoUpdate")), QVariant(false));

    scheduler.advance(Updater::checkInterval + 60);
    EXPECT_EQ(tasks.pendingCount(), 0);
    updater->check(Updater::CheckKind::manual);
    EXPECT_EQ(tasks.pendingCount(), 1);
}

TEST_F(UpdaterTest, AutomaticStartsFromTheStoredSettingAndDefaultsToOn) {
    EXPECT_TRUE(make().isAutomatic());
    // The settings store outlives the first updater, so the second make reads the stored text
    // "false" and starts with automatic off; with nothing stored it is on.
    settings.setValue(QStringLiteral("autoUpdate"), QStringLiteral("false"));
    EXPECT_FALSE(make().isAutomatic());
}

// While a check is queued, further checks of either kind are ignored rather than queued behind it:
// one task stays pending.
TEST_F(UpdaterTest, ASecondCheckWhileOneRunsDoesNothing) {
    make().check(Updater::CheckKind::manual);
    updater->check(Updater::CheckKind::manual);
    updater->check(Updater::CheckKind::automatic);
    EXPECT_EQ(tasks.pendingCount(), 1);
}

// The feed request's user agent is "Tobrin " followed by versionText, its idle timeout is 20, and
// its allowed callback turns down a plain http address.
TEST_F(UpdaterTest, FeedRequestNamesTheVersionAndKeepsToTheTransportRule) {
    serveFeed(4);
    make();
    checkOnce();
    ASSERT_EQ(network.requests.size(), 1);
    const HttpGetter::Request& request = network.requests.first();
    EXPECT_EQ(request.url, feedUrl);
    EXPECT_EQ(request.userAgent, QByteArray("Tobrin 1.4"));
    EXPECT_EQ(request.idleTimeout, 20);
    ASSERT_TRUE(request.allowed);
    EXPECT_FALSE(request.allowed(QUrl(QStringLiteral("http://updates.example/x"))));
}

// One way a check can fail: arrange edits the fakes and a copy of the config before the updater is
// made, and status is the sentence the check must end in.
struct OutcomeCase {
    const char* name;
    std::function<void(TableHttpGetter&, FakeSignatureCheck&, MemoryUpdateFiles&, Updater::Config&)> arrange;
    QString status;

    friend void PrintTo(const OutcomeCase& outcome, std::ostream* stream) { *stream << outcome.name; }
};

class CheckOutcomes : public UpdaterTest, public ::testing::WithParamInterface<OutcomeCase> {};

// Whatever goes wrong, the check leaves nothing ready, is no longer busy and never terminates.
TEST_P(CheckOutcomes, EndsInItsStatusSentenceWithNothingStaged) {
    Updater::Config changed = config();
    GetParam().arrange(network, signatures, files, changed);
    make(changed);
    checkOnce();
    EXPECT_EQ(updater->status(), GetParam().status);
    EXPECT_FALSE(updater->readyVersion());
    EXPECT_FALSE(updater->isBusy());
    EXPECT_EQ(terminations, 0);
}

const QString reach = QStringLiteral("Couldn't reach the update page. Tobrin will try again later.");
const QString download = QStringLiteral("The update didn't download. Tobrin will try again later.");
const QString signature =
    QStringLiteral("An update was found but its signature didn't match, so it wasn't installed.");
const QString checks = QStringLiteral("The update didn't pass its checks, so it wasn't installed.");

// An answered reply that carries the given error code and the body "oops"; the 404 and 500 cases
// use it.
HttpGetter::Reply status(int code) {
    return {HttpGetter::Reply::Outcome::answered, code, "oops"};
}

// Failures in the order a check meets them: feed, staging folder, archive download, signature,
// saving and unpacking, then the unpacked manifest's identifier and build, all of which end in the
// checks sentence.
INSTANTIATE_TEST_SUITE_P(
    Outcomes, CheckOutcomes,
    ::testing::Values(
        OutcomeCase{"feedBuildEqual",
                    [](auto& n, auto&, auto&, auto&) {
                        // A feed build equal to the running 4 is not newer, so it is reported as
                        // up to date rather than as an error.
                        n.replies[feedUrl].body.replace("\"build\":5", "\"build\":4");
                    },
                    QStringLiteral("You have the newest version.")},
        OutcomeCase{"feedBuildAsText",
                    [](auto& n, auto&, auto&, auto&) {
                        // A build given as the string "12" is rejected, not read as a number, even
                        // though 12 would be newer.
                        n.replies[feedUrl].body.replace("\"build\":5", "\"build\":\"12\"");
                    },
                    reach},
        OutcomeCase{"feed404", [](auto& n, auto&, auto&, auto&) { n.replies[feedUrl] = status(404); }, reach},
        OutcomeCase{"feed500", [](auto& n, auto&, auto&, auto&) { n.replies[feedUrl] = status(500); }, reach},
        OutcomeCase{"feedUnreachable", [](auto& n, auto&, auto&, auto&) { n.replies.remove(feedUrl); },
                    reach},
        OutcomeCase{"noStagingFolder", [](auto&, auto&, auto& f, auto&) { f.staging.clear(); },
                    QStringLiteral("Couldn't check for updates.")},
        OutcomeCase{"archive500", [](auto& n, auto&, auto&, auto&) { n.replies[archiveUrl] = status(500); },
                    download},
        OutcomeCase{"archiveOnPlainHttp",
                    [](auto& n, auto&, auto&, auto&) {
                        // Only the archive address in the body turns into plain http; the feed
                        // itself is still fetched at its https address, so the failure is the
                        // download's.
                        n.replies[feedUrl].body.replace("https://updates", "http://updates");
                    },
                    download},
        OutcomeCase{"archiveAddressNotAUrl",
                    [](auto& n, auto&, auto&, auto&) {
                        // Replacing the scheme and host with "::" leaves an archive address that
                        // is not a usable URL, reported as a failed download.
                        n.replies[feedUrl].body.replace("https://updates.example/", "::");
                    },
                    download},
        OutcomeCase{"otherSignature", [](auto&, auto& s, auto&, auto&) { s.goodSignature.fill('t'); },
                    signature},
        OutcomeCase{"signatureNotBase64",
                    [](auto& n, auto& s, auto&, auto&) {
                        // The feed's signature field is replaced by text that isn't base64, which
                        // ends the same way as a wrong signature.
                        n.replies[feedUrl].body.replace(s.goodSignature.toBase64(), "%%%not-base64%%%");
                    },
                    signature},
        OutcomeCase{"cannotSave", [](auto&, auto&, auto& f, auto&) { f.canSave = false; },
                    QStringLiteral("The update couldn't be saved.")},
        OutcomeCase{"cannotPrepare", [](auto&, auto&, auto& f, auto&) { f.canPrepare = false; },
                    QStringLiteral("The update couldn't be saved.")},
        OutcomeCase{"cannotUnpack", [](auto&, auto&, auto& f, auto&) { f.canUnpack = false; },
                    QStringLiteral("The update couldn't be unpacked.")},
        OutcomeCase{"noManifest", [](auto&, auto&, auto& f, auto&) { f.candidate.reset(); }, checks},
        OutcomeCase{"otherIdentifier",
                    [](auto&, auto&, auto& f, auto&) { f.candidate->identifier = "com.evil"; }, checks},
        OutcomeCase{"identifierMissingOnOneSide",
                    [](auto&, auto&, auto& f, auto&) { f.candidate->identifier.reset(); }, checks},
        OutcomeCase{"archiveBuildEqual", [](auto&, auto&, auto& f, auto&) { f.candidate->version = "4"; },
                    checks},
        OutcomeCase{"archiveBuildOlder", [](auto&, auto&, auto& f, auto&) { f.candidate->version = "3"; },
                    checks},
        OutcomeCase{"archiveBuildMissing", [](auto&, auto&, auto& f, auto&) { f.candidate->version.reset(); },
                    checks},
        OutcomeCase{"archiveBuildNotANumber",
                    [](auto&, auto&, auto& f, auto&) { f.candidate->version = "5b"; }, checks}),
    [](const auto& info) { return std::string(info.param.name); });

// shortVersion from the archive's manifest wins for readyVersion; once it is empty, the feed's
// "1.5" is used. isQuiet returning false keeps the automatic check from installing, so the update
// stays staged to be read.
TEST_F(UpdaterTest, TheArchiveNamesTheVersionUnlessItsManifestLeavesItOut) {
    // Identifiers absent on both sides count as equal.
    Updater::Config unnamed = config();
    unnamed.fetch.identifier.clear();
    files.candidate->identifier.reset();
    files.candidate->shortVersion = QStringLiteral("1.5.1");
    make(unnamed).isQuiet = [] { return false; };
    checkOnce();
    EXPECT_EQ(updater->readyVersion(), QStringLiteral("1.5.1"));

    files.candidate->shortVersion.clear();
    // A second updater over the same fakes fetches and stages again, now with a manifest that has
    // no short version.
    make(unnamed).isQuiet = [] { return false; };
    checkOnce();
    EXPECT_EQ(updater->readyVersion(), QStringLiteral("1.5"));
    EXPECT_EQ(updater->readyApp(), QStringLiteral("/staging/new/Tobrin"));
}

// With a wrong signature the archive is verified exactly once and then neither prepared nor saved:
// verification comes before anything is written.
TEST_F(UpdaterTest, ASignatureFailureWritesNothing) {
    signatures.goodSignature.fill('t');
    make();
    checkOnce();
    EXPECT_EQ(signatures.verifications, 1);
    EXPECT_EQ(files.preparations, 0);
    EXPECT_TRUE(files.savedArchive.isEmpty());
}

// An automatic check stages the update but installs it only on an installInterval tick when
// isQuiet returns true; the swap gets the config's processId 4242, then terminate is called once.
TEST_F(UpdaterTest, AnAutomaticCheckStagesAndInstallsOnlyWhenQuiet) {
    bool quiet = false;
    make().isQuiet = [&] { return quiet; };
    updater->start();
    QSignalSpy ready(updater.get(), &Updater::readyVersionChanged);
    scheduler.advance(60);
    tasks.runAll();
    EXPECT_EQ(updater->status(), readyStatus);
    EXPECT_EQ(updater->readyVersion(), QStringLiteral("1.5"));
    EXPECT_EQ(ready.count(), 1);
    EXPECT_EQ(files.savedArchive, QByteArray("archive bytes"));
    EXPECT_TRUE(files.swapProcessIds.isEmpty());

    // Staged is final: timed checks no longer fetch anything.
    scheduler.advance(Updater::checkInterval);
    EXPECT_EQ(tasks.pendingCount(), 0);
    EXPECT_EQ(terminations, 0);

    quiet = true;
    // Now quiet, a single installInterval is enough for the timed install to swap and terminate.
    scheduler.advance(Updater::installInterval);
    EXPECT_EQ(files.swapProcessIds, QList<qint64>{4242});
    EXPECT_EQ(terminations, 1);
}

// A manual check installs as soon as its task finishes, whatever isQuiet says.
TEST_F(UpdaterTest, AManualCheckInstallsAtOnceEvenWhenNotQuiet) {
    make().isQuiet = [] { return false; };
    checkOnce(Updater::CheckKind::manual);
    EXPECT_EQ(files.swapProcessIds.size(), 1);
    EXPECT_EQ(terminations, 1);
}

// With automatic off the timer never installs, even when quiet for four install intervals; the
// next manual check installs the staged update directly, with no new fetch queued.
TEST_F(UpdaterTest, WithAutomaticOffAStagedUpdateWaitsForTheButton) {
    make().start();
    updater->isQuiet = [] { return false; };
    scheduler.advance(60);
    tasks.runAll();
    ASSERT_TRUE(updater->readyVersion());
    updater->isQuiet = [] { return true; };
    updater->setAutomatic(false);
    scheduler.advance(Updater::installInterval * 4);
    EXPECT_EQ(terminations, 0);

    updater->check(Updater::CheckKind::manual);
    EXPECT_EQ(tasks.pendingCount(), 0);
    EXPECT_EQ(terminations, 1);
}

// Each failed install leaves readyVersion at 1.5 and its own sentence in status: first a folder
// that can't be replaced, then a swap that won't start. Once both work, one installInterval after
// start with isQuiet true installs it.
TEST_F(UpdaterTest, FailedInstallsKeepTheUpdateStagedAndTryAgain) {
    make().isQuiet = [] { return false; };
    checkOnce();
    files.canReplace = false;
    updater->check(Updater::CheckKind::manual);
    EXPECT_EQ(updater->status(),
              QStringLiteral("Move Tobrin into a folder you can write to, then it can update itself."));
    files.canReplace = true;
    files.swapStarts = false;
    updater->install();
    EXPECT_EQ(updater->status(), QStringLiteral("The update couldn't start. Tobrin will try again later."));
    EXPECT_EQ(terminations, 0);
    EXPECT_EQ(updater->readyVersion(), QStringLiteral("1.5"));

    files.swapStarts = true;
    updater->isQuiet = [] { return true; };
    updater->start();
    scheduler.advance(Updater::installInterval);
    EXPECT_EQ(terminations, 1);
}

// An install note for build 5, the very build the feed offers, means the last swap to it failed:
// status says so at start and the note is cleared.
TEST_F(UpdaterTest, ABuildASwapCouldNotInstallWaitsForTheNextRegularCheckAndTheRowSaysWhy) {
    const QString failed = QStringLiteral("Version 1.5 couldn't be installed. Tobrin will try again later.");
    files.attempt = UpdateFiles::InstallAttempt{5, QStringLiteral("1.5")};
    make().start();
    EXPECT_EQ(updater->status(), failed);
    EXPECT_FALSE(files.attempt) << "the note is read once";

    scheduler.advance(Updater::firstCheckDelay);
    tasks.runAll();
    EXPECT_EQ(updater->readyVersion(), QStringLiteral("1.5"));
    EXPECT_EQ(updater->status(), failed);
    // The re-staged build 5 is held back from timed installs; ten install intervals pass without a
    // termination.
    scheduler.advance(Updater::installInterval * 10);
    EXPECT_EQ(terminations, 0) << "a failing swap must not make the program quit and return every minute";

    // Only after a further checkInterval is the same build allowed to install again.
    scheduler.advance(Updater::checkInterval);
    EXPECT_GT(terminations, 0) << "the regular check lets it be tried again";
}

// A note naming build 4, the running build, counts as a success: no failure sentence, and the
// first timed check installs build 5.
TEST_F(UpdaterTest, AfterASwapThatInstalledItsBuildOrWithTheButtonNothingIsHeldBack) {
    // The swap worked: this copy runs the build it was started for.
    files.attempt = UpdateFiles::InstallAttempt{4, QStringLiteral("1.4")};
    make().start();
    EXPECT_TRUE(updater->status().isEmpty());
    scheduler.advance(Updater::firstCheckDelay);
    tasks.runAll();
    EXPECT_EQ(terminations, 1);

    // It failed, but the user asks.
    terminations = 0;
    // A note of a failed build 5 holds back only timed installs; a manual check still installs.
    files.attempt = UpdateFiles::InstallAttempt{5, QStringLiteral("1.5")};
    make().start();
    checkOnce(Updater::CheckKind::manual);
    EXPECT_EQ(terminations, 1);
}

// A managed installation, an empty key or a key the updater won't accept each give their
// availability and turn every check into a no-op, with status left empty.
TEST_F(UpdaterTest, CopiesThatCannotUpdateNeverCheck) {
    Updater::Config managed = config();
    managed.installation = Updater::Installation::managed;
    Updater::Config keyless = config();
    keyless.fetch.publicKey.clear();
    Updater::Config badKey = config();
    badKey.fetch.publicKey = "c2hvcnQ=";
    const std::pair<Updater::Config, Updater::Availability> cases[] = {
        {managed, Updater::Availability::managed},
        {keyless, Updater::Availability::noKey},
        {badKey, Updater::Availability::noKey},
    };
    for (const auto& [changed, availability] : cases) {
        make(changed).start();
        EXPECT_EQ(updater->availability(), availability);
        updater->check(Updater::CheckKind::manual);
        scheduler.advance(Updater::checkInterval);
        EXPECT_EQ(tasks.pendingCount(), 0);
        EXPECT_TRUE(updater->status().isEmpty());
    }
}

// Start clears the copy left over from the last swap even on an updater that can't update because
// it has no key.
TEST_F(UpdaterTest, StartRemovesTheCopyParkedByTheLastSwap) {
    files.parked = true;
    Updater::Config keyless = config();
    keyless.fetch.publicKey.clear();
    make(keyless).start();
    EXPECT_FALSE(files.parked);
}

// Destroying the updater while its check is queued drops the result when the task later runs:
// nothing is terminated.
TEST_F(UpdaterTest, AResultArrivingAfterTheUpdaterIsGoneIsDropped) {
    make().check(Updater::CheckKind::manual);
    updater.reset();
    tasks.runAll();
    EXPECT_EQ(terminations, 0);
}

// The store keeps "lastRunVersion" across updaters: the first 1.4 run stores "1.4" and reports
// nothing, a later 1.5 run reports "1.4" once and stores "1.5", so the run after it reports
// nothing.
TEST_F(UpdaterTest, JustUpdatedFromTellsTheFirstLaunchOfANewVersion) {
    Updater::Config version14 = config();
    Updater::Config version15 = config();
    version15.fetch.versionText = QStringLiteral("1.5");

    EXPECT_EQ(make(version14).justUpdatedFrom(), std::nullopt);
    EXPECT_EQ(settings.values().value(QStringLiteral("lastRunVersion")), QVariant(QStringLiteral("1.4")));
    EXPECT_EQ(make(version14).justUpdatedFrom(), std::nullopt);
    EXPECT_EQ(make(version15).justUpdatedFrom(), QStringLiteral("1.4"));
    EXPECT_EQ(make(version15).justUpdatedFrom(), std::nullopt);
}

// Config::standard takes currentBuild from the bundle's version only when it is a whole number:
// "7" gives 7, while "", "0.1.0" and "12b" give 0.
TEST(UpdaterConfig, TheRunningBuildIsTheBundleVersionOrZero) {
    const std::pair<const char*, qint64> cases[] = {{"7", 7}, {"", 0}, {"0.1.0", 0}, {"12b", 0}};
    for (const auto& [version, build] : cases) {
        BundleInfo bundle{"com.tobrin.notch", "0.1.0", QString::fromLatin1(version), "/r", "/b"};
        EXPECT_EQ(Updater::Config::standard(bundle, Updater::Installation::bundle).fetch.currentBuild, build)
            << version;
    }
    BundleInfo unnamed{"com.tobrin.notch", "", "3", "/r", "/b"};
    const Updater::Config config = Updater::Config::standard(unnamed, Updater::Installation::bundle);
    // With an empty short version, versionText comes out as "1" rather than the build "3".
    EXPECT_EQ(config.fetch.versionText, QStringLiteral("1"));
    EXPECT_EQ(config.fetch.feedUrl.path(), QStringLiteral("/update.json"));
    EXPECT_EQ(config.fetch.feedUrl.scheme(), QStringLiteral("https"));
}

} // namespace
