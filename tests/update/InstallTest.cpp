// SPDX-License-Identifier: GPL-3.0-or-later
#include "ArchiveBuilder.h"
#include "ChildProcess.h"
#include "SmallDisk.h"
#include "UpdateSandbox.h"
#include "platform/linux/LinuxBundle.h"

#include <chrono>
#include <filesystem>
#include <thread>

#include <QDeadlineTimer>
#include <QStringList>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#ifndef TOBRIN_UPDATE_STAND_IN
#error "TOBRIN_UPDATE_STAND_IN names the stand-in program"
#endif

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// What a copy that a swap left running says about the build it could not install.
const QString failedStatus =
    QStringLiteral(" status=Version 0.2.0 couldn't be installed. Tobrin will try again later.");

// Points the cache, the settings and the stand-in's log into the sandbox for
// this process and everything it starts, the swap script included.
class Environment {
public:
    // Each set records the variable's earlier value first, so the destructor can put it back.
    explicit Environment(const std::string& root) {
        set("XDG_CACHE_HOME", root + "/cache");
        set("XDG_CONFIG_HOME", root + "/config");
        set("TOBRIN_STAND_IN_LOG", root + "/stand-in.log");
    }
    // Restores every saved variable when the fixture ends, so later tests in the process see the
    // environment as it was.
    ~Environment() {
        for (const auto& [name, value] : m_saved) {
            // A saved nullopt means the variable was unset before, so it is unset again rather
            // than left as an empty string.
            if (value)
                qputenv(name.c_str(), QByteArray::fromStdString(*value));
            else
                qunsetenv(name.c_str());
        }
    }

private:
    void set(const std::string& name, const std::string& value) {
        const char* old = std::getenv(name.c_str());
        m_saved.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
        qputenv(name.c_str(), QByteArray::fromStdString(value));
    }
    std::vector<std::pair<std::string, std::optional<std::string>>> m_saved;
};

class InstallTest : public ::testing::Test {
protected:
    InstallTest() : sandbox(readBinaryFile(TOBRIN_UPDATE_STAND_IN)), environment(sandbox.root()) {}

    // Re-reads the whole log on each call. SkipEmptyParts drops the piece after the final newline,
    // so the count equals the lines written.
    QStringList logLines() const {
        return QString::fromStdString(readBinaryFile(sandbox.root() + "/stand-in.log"))
            .split('\n', Qt::SkipEmptyParts);
    }
    // Waits for the stand-in's n-th line, as long as a loaded machine may need.
    bool waitForLines(int count) const {
        // Polls every 50 ms for up to 60 seconds, then checks once more, so a line that arrives
        // right at the deadline still counts.
        const QDeadlineTimer deadline(60 * 1000);
        while (logLines().size() < count && !deadline.hasExpired())
            std::this_thread::sleep_for(50ms);
        return logLines().size() >= count;
    }
    // Launches the bundle's program with --wait and counts it as running only once its first log
    // line appears. It uses the sandbox bundle unless another folder is given.
    bool startOldCopy(tobrin::test::ChildProcess& copy, const std::string& bundle = {}) {
        return copy.start((bundle.empty() ? sandbox.bundleDir() : bundle) + "/bin/tobrin", {"--wait"}) &&
               waitForLines(1);
    }
    // Stages version 0.2.0 (build 2) of the stand-in for this bundle.
    static bool stage(BundleUpdateFiles& files) {
        const QByteArray archive = QByteArray::fromStdString(
            UpdateSandbox::release(ArchiveBuilder::manifest(UpdateSandbox::identifier, "0.2.0", "2"),
                                   readBinaryFile(TOBRIN_UPDATE_STAND_IN)));
        // Each step runs only if the one before succeeded, and unpacking uses the same bytes that
        // were saved.
        return files.prepareStaging() && files.saveArchive(archive) && files.unpackArchive(archive);
    }

    // Declared before environment so it is built first, since environment's constructor takes its
    // root; environment is therefore restored before the sandbox is torn down.
    UpdateSandbox sandbox;
    Environment environment;
};

TEST_F(InstallTest, ASignedUpdateReplacesTheBundleAndTheNewCopyStartsOnce) {
    tobrin::test::ChildProcess oldCopy;
    ASSERT_TRUE(startOldCopy(oldCopy));
    // The first launch reports 0.1.0 with no earlier version, no peek and nothing parked.
    EXPECT_EQ(logLines().at(0), "version=0.1.0 from=- peek=none parked=no parkedNow=no");

    // The archive travels through a redirect on the same loopback server.
    const std::string archive =
        UpdateSandbox::release(ArchiveBuilder::manifest(UpdateSandbox::identifier, "0.2.0", "2"),
                               readBinaryFile(TOBRIN_UPDATE_STAND_IN));
    sandbox.publish(archive);
    // The feed's archive address answers with a 302 pointing to a second route, so the download
    // must follow a redirect on the same server.
    sandbox.server.route("/Tobrin.tar.zst",
                         {302, "", UpdateServer::Route::Mode::whole, "/files/Tobrin.tar.zst"});
    sandbox.server.route("/files/Tobrin.tar.zst", {200, archive});

    Updater::Config config = sandbox.config();
    // Gives the updater the old copy's pid, the process the swap waits on.
    config.processId = oldCopy.pid();
    Updater& updater = sandbox.makeUpdater(config);
    updater.terminate = [&] {
        ++sandbox.terminations;
        // Quits the way the program does, and is reaped, so the script sees it gone.
        oldCopy.closeInput();
        oldCopy.waitForExit(30s);
    };
    ASSERT_TRUE(sandbox.checkAndWait());
    EXPECT_EQ(updater.status(),
              QStringLiteral("Version 0.2.0 is ready. It installs when Tobrin isn't busy."));
    EXPECT_EQ(updater.readyVersion(), QStringLiteral("0.2.0"));
    // The program is asked to quit exactly once per installed update.
    ASSERT_EQ(sandbox.terminations, 1);
    // The feed request names the running version in its user agent.
    EXPECT_EQ(sandbox.server.lastUserAgent("/update.json"), "Tobrin 0.1.0");

    // The swap script puts the new copy in place and starts it; the old one
    // waits in staging until the new one runs.
    ASSERT_TRUE(waitForLines(2));
    // The new copy reports 0.2.0 and the version it came from, sees the update peek, and finds the
    // old copy parked.
    EXPECT_EQ(logLines().at(1), "version=0.2.0 from=0.1.0 peek=updated:0.2.0 parked=yes parkedNow=no");
    EXPECT_NE(readBinaryFile(sandbox.bundleDir() + "/manifest.json").find("\"version\": \"2\""),
              std::string::npos);
    // Once the new copy runs, both the parked old copy and the unpacked candidate are gone from
    // staging.
    EXPECT_FALSE(fs::exists(sandbox.stagingDir() + "/old"));
    EXPECT_FALSE(fs::exists(sandbox.stagingDir() + "/new/Tobrin"));

    // The next launch of the same version shows no peek.
    tobrin::test::ChildProcess again;
    // Launched without --wait; this third launch of the same version must show no peek, so the
    // peek appears once per update.
    ASSERT_TRUE(again.start(sandbox.bundleDir() + "/bin/tobrin", {}));
    ASSERT_TRUE(waitForLines(3));
    EXPECT_EQ(logLines().at(2), "version=0.2.0 from=- peek=none parked=no parkedNow=no");
}

TEST_F(InstallTest, TheSwapWaitsForTheProgramAndPutsTheOldCopyBackWhenTheNewOneCannotMoveIn) {
    tobrin::test::ChildProcess oldCopy;
    ASSERT_TRUE(startOldCopy(oldCopy));
    const std::string archive =
        UpdateSandbox::release(ArchiveBuilder::manifest(UpdateSandbox::identifier, "0.2.0", "2"),
                               readBinaryFile(TOBRIN_UPDATE_STAND_IN));
    BundleUpdateFiles files(QString::fromStdString(sandbox.stagingDir()),
                            QString::fromStdString(sandbox.bundleDir()));
    ASSERT_TRUE(files.prepareStaging());
    ASSERT_TRUE(files.saveArchive(QByteArray::fromStdString(archive)));
    ASSERT_TRUE(files.unpackArchive(QByteArray::fromStdString(archive)));
    // Starts the swap script directly on a staged candidate, with the running old copy's pid to
    // wait on.
    ASSERT_TRUE(files.startSwap(oldCopy.pid()));
    const auto bundleBefore = snapshotTree(sandbox.bundleDir());

    // While the program runs, the script only waits.
    std::this_thread::sleep_for(1s);
    EXPECT_EQ(snapshotTree(sandbox.bundleDir()), bundleBefore);

    // A candidate that cannot be moved in: the old copy goes back and starts again.
    fs::remove_all(sandbox.stagingDir() + "/new/Tobrin");
    oldCopy.closeInput();
    ASSERT_TRUE(oldCopy.waitForExit(30s));
    ASSERT_TRUE(waitForLines(2));
    EXPECT_EQ(logLines().at(1),
              QStringLiteral("version=0.1.0 from=- peek=none parked=no parkedNow=no") + failedStatus);
    EXPECT_EQ(snapshotTree(sandbox.bundleDir()), bundleBefore);
}

TEST_F(InstallTest, ACandidateThatIsNoLongerCompleteNeverReplacesTheBundle) {
    tobrin::test::ChildProcess oldCopy;
    ASSERT_TRUE(startOldCopy(oldCopy));
    BundleUpdateFiles files(QString::fromStdString(sandbox.stagingDir()),
                            QString::fromStdString(sandbox.bundleDir()));
    ASSERT_TRUE(stage(files));
    ASSERT_TRUE(files.startSwap(oldCopy.pid()));
    const auto bundleBefore = snapshotTree(sandbox.bundleDir());

    // Only the candidate's program is removed, so the folder still exists but is incomplete. It
    // must still never replace the bundle.
    fs::remove(sandbox.stagingDir() + "/new/Tobrin/bin/tobrin");
    oldCopy.closeInput();
    ASSERT_TRUE(oldCopy.waitForExit(30s));
    ASSERT_TRUE(waitForLines(2)) << "no copy of the program was left running";
    EXPECT_EQ(logLines().at(1),
              QStringLiteral("version=0.1.0 from=- peek=none parked=no parkedNow=no") + failedStatus);
    EXPECT_EQ(snapshotTree(sandbox.bundleDir()), bundleBefore);
}

TEST_F(InstallTest, AStagingFolderOnAnotherFileSystemNeverStartsASwap) {
    // mkdtemp rewrites the X's in place, so pattern afterwards holds the folder it created.
    char pattern[] = "/dev/shm/tobrin-test-XXXXXX";
    if (!fs::is_directory("/dev/shm") || !mkdtemp(pattern))
        GTEST_SKIP() << "no second file system at /dev/shm";
    const std::string elsewhere = pattern;
    struct stat bundleInfo {};
    struct stat elsewhereInfo {};
    stat(sandbox.bundleDir().c_str(), &bundleInfo);
    stat(elsewhere.c_str(), &elsewhereInfo);
    // Equal device numbers mean /dev/shm shares the bundle's file system here, so the case cannot
    // be shown and the folder is removed before skipping.
    if (bundleInfo.st_dev == elsewhereInfo.st_dev) {
        fs::remove_all(elsewhere);
        GTEST_SKIP() << "/dev/shm is on the bundle's own file system here";
    }
    BundleUpdateFiles files(QString::fromStdString(elsewhere + "/update"),
                            QString::fromStdString(sandbox.bundleDir()));
    // Staging on the other file system is expected to succeed; only starting the swap must be
    // refused.
    const bool staged = stage(files);
    // A process that has already ended, so a swap would run at once.
    tobrin::test::ChildProcess ended;
    // The process is reaped before its pid is used, so nothing would hold the swap back.
    ASSERT_TRUE(ended.start("/bin/true", {}));
    ASSERT_TRUE(ended.waitForExit(30s));
    const bool started = staged && files.startSwap(ended.pid());
    // Removes the temporary folder before the results are checked, whatever they are.
    fs::remove_all(elsewhere);
    EXPECT_TRUE(staged);
    EXPECT_FALSE(started) << "moving the bundle across file systems copies it and can stop half way";
}

TEST_F(InstallTest, OnAFullDiskTheSwapStillRunsWholeAndTheNewCopyStarts) {
    // A 64 MB tmpfs inside the sandbox; the test skips where mounting isn't permitted.
    const SmallDisk disk(sandbox.root() + "/disk", "64m");
    if (!disk.isMounted())
        GTEST_SKIP() << disk.whyNot();
    const std::string bundle = disk.path() + "/Tobrin";
    fs::copy(sandbox.bundleDir(), bundle, fs::copy_options::recursive);
    // The bundle is copied onto the small disk and staged in its standard staging folder, so the
    // candidate sits on the same file system.
    BundleUpdateFiles files(BundleUpdateFiles::standardStagingDir(QString::fromStdString(bundle)),
                            QString::fromStdString(bundle));
    ASSERT_TRUE(stage(files));
    tobrin::test::ChildProcess oldCopy;
    ASSERT_TRUE(startOldCopy(oldCopy, bundle));

    // The disk is filled after staging and after the old copy starts, so only the swap itself
    // meets the full disk.
    disk.fill();
    ASSERT_TRUE(files.startSwap(oldCopy.pid()));
    oldCopy.closeInput();
    ASSERT_TRUE(oldCopy.waitForExit(30s));
    ASSERT_TRUE(waitForLines(2)) << "no copy of the program was left running";
    // Even with no free space, the new copy must end up running with the old one parked.
    EXPECT_EQ(logLines().at(1), "version=0.2.0 from=0.1.0 peek=updated:0.2.0 parked=yes parkedNow=no");
    EXPECT_NE(readBinaryFile(bundle + "/manifest.json").find("\"version\": \"2\""), std::string::npos);
}

TEST_F(InstallTest, OnlyWritableBundleFoldersOutsideTheSystemTreeReplaceThemselves) {
    EXPECT_TRUE(LinuxBundle::canReplaceItself(QString::fromStdString(sandbox.bundleDir())));
    EXPECT_FALSE(LinuxBundle::canReplaceItself(QString()));
    EXPECT_FALSE(LinuxBundle::canReplaceItself(QString::fromStdString(sandbox.root() + "/cache")));
    // /usr itself is refused as a bundle, as well as paths below it.
    EXPECT_FALSE(LinuxBundle::canReplaceItself(QStringLiteral("/usr")));
    // The system's tree, /usr itself included, is the package manager's.
    for (const char* path : {"/", "/usr", "/usr/lib/tobrin", "/usr/local/Tobrin"})
        EXPECT_TRUE(LinuxBundle::isSystemPath(QString::fromLatin1(path))) << path;
    // /usrlocal shares a prefix with /usr but is not under it, so the check compares whole path
    // components.
    for (const char* path : {"/usrlocal/Tobrin", "/home/user/Tobrin", "/opt/Tobrin"})
        EXPECT_FALSE(LinuxBundle::isSystemPath(QString::fromLatin1(path))) << path;

    // A folder the user cannot write around the bundle: the swap could not rename it.
    const fs::path apps = sandbox.root() + "/apps";
    // Leaves the folder holding the bundle readable but not writable for its owner, so the bundle
    // inside it could not be renamed.
    fs::permissions(apps, fs::perms::owner_read | fs::perms::owner_exec);
    const bool readOnly = LinuxBundle::canReplaceItself(QString::fromStdString(sandbox.bundleDir()));
    // Write access is restored before anything is checked, so the sandbox can still be removed.
    fs::permissions(apps, fs::perms::owner_all);
    // The root user ignores these permission bits, so the refusal is checked only for other users.
    if (geteuid() != 0) {
        EXPECT_FALSE(readOnly);
    }
}

TEST_F(InstallTest, TheBundleLayoutIsRecognisedFromItsProgram) {
    // The bundle is found from its program's path. Identifier, short version, build and the
    // resources folder below lib/tobrin all come from the manifest and the layout.
    const BundleInfo info =
        LinuxBundle::forExecutable(QString::fromStdString(sandbox.bundleDir() + "/bin/tobrin"));
    EXPECT_EQ(info.identifier, QStringLiteral("com.tobrin.notch"));
    EXPECT_EQ(info.shortVersion, QStringLiteral("0.1.0"));
    EXPECT_EQ(info.version, QStringLiteral("1"));
    EXPECT_EQ(info.bundleDir, QString::fromStdString(sandbox.bundleDir()));
    EXPECT_EQ(info.resourcesDir, QString::fromStdString(sandbox.bundleDir() + "/lib/tobrin"));

    // A manifest that names its program outside the bundle is no manifest.
    writeBinaryFile(sandbox.bundleDir() + "/manifest.json",
                    R"({"identifier":"x","executable":"../../bin/sh"})");
    // An empty bundleDir is how forExecutable signals that no bundle was recognised.
    EXPECT_TRUE(LinuxBundle::forExecutable(QString::fromStdString(sandbox.bundleDir() + "/bin/tobrin"))
                    .bundleDir.isEmpty());
}

} // namespace
