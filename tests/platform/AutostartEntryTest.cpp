// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/linux/AutostartEntry.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

namespace {

// Points XDG_CONFIG_HOME at a temporary folder, so entries are written under its autostart folder.
class AutostartEntryTest : public ::testing::Test {
protected:
    AutostartEntryTest() { qputenv("XDG_CONFIG_HOME", config.path().toUtf8()); }

    // An empty result means the entry file is missing or could not be read.
    QByteArray entry() const {
        QFile file(config.path() + "/autostart/com.tobrin.test.desktop");
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    QTemporaryDir config;
    AutostartEntry login{QStringLiteral("com.tobrin.test"), QStringLiteral("/opt/Tobrin/bin/tobrin")};
};

// Exec holds the quoted full path and TryExec the bare path, both taken from the constructor's
// program argument.
TEST_F(AutostartEntryTest, WritesRemovesAndReadsBackTheAutostartEntry) {
    EXPECT_EQ(login.entryPath(), config.path() + "/autostart/com.tobrin.test.desktop");
    EXPECT_FALSE(login.isEnabled());

    login.set(true);
    EXPECT_TRUE(login.isEnabled());
    const QByteArray written = entry();
    EXPECT_TRUE(written.startsWith("[Desktop Entry]\n"));
    EXPECT_TRUE(written.contains("\nType=Application\n"));
    EXPECT_TRUE(written.contains("\nExec=\"/opt/Tobrin/bin/tobrin\"\n"));
    EXPECT_TRUE(written.contains("\nTryExec=/opt/Tobrin/bin/tobrin\n"));

    login.set(true); // already on: written again, still on
    EXPECT_TRUE(login.isEnabled());

    login.set(false);
    EXPECT_FALSE(login.isEnabled());
    EXPECT_FALSE(QFile::exists(login.entryPath()));
    login.set(false); // already off: nothing to remove, nothing fails
    EXPECT_FALSE(login.isEnabled());
}

// Only keys in the [Desktop Entry] group count, and spaces around "=" are accepted. Hidden=true,
// or X-GNOME-Autostart-enabled set to false or 0, means off. An empty file counts as on, and the
// GNOME key overrides Hidden=false.
TEST_F(AutostartEntryTest, AHiddenOrSwitchedOffEntryCountsAsOff) {
    QDir().mkpath(config.path() + "/autostart");
    const struct {
        const char* text;
        bool enabled;
    } cases[] = {
        {"[Desktop Entry]\nExec=tobrin\nHidden=true\n", false},
        {"[Desktop Entry]\nHidden = true\n", false},
        {"[Desktop Entry]\nHidden=false\n", true},
        {"[Desktop Entry]\nExec=tobrin\n[Desktop Action x]\nHidden=true\n", true},
        {"", true},
        // GNOME's own switch, as its startup-applications settings leave it.
        {"[Desktop Entry]\nExec=tobrin\nX-GNOME-Autostart-enabled=false\n", false},
        {"[Desktop Entry]\nX-GNOME-Autostart-enabled = 0\n", false},
        {"[Desktop Entry]\nX-GNOME-Autostart-enabled=true\n", true},
        {"[Desktop Entry]\nHidden=false\nX-GNOME-Autostart-enabled=false\n", false},
        {"[Desktop Entry]\nExec=tobrin\n[Other]\nX-GNOME-Autostart-enabled=false\n", true},
    };
    // Each case overwrites the same file with truncation, so nothing is left from the previous
    // case.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        QFile file(login.entryPath());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(c.text);
        file.close();
        EXPECT_EQ(login.isEnabled(), c.enabled);
    }
    // Turning it on replaces a hidden entry with ours.
    login.set(true);
    EXPECT_TRUE(login.isEnabled());
}

// The search path as the desktop will use it: real folders with real files.
class AutostartEntrySearchPathTest : public AutostartEntryTest {
protected:
    // Three PATH folders: "ours" holds the program, "other" holds a different file with the same
    // name, and "linked" holds a symlink to the program. PATH is saved here and restored in the
    // destructor.
    AutostartEntrySearchPathTest() : m_savedPath(qgetenv("PATH")) {
        for (const char* folder : {"ours", "other", "linked"})
            QDir(bin.path()).mkdir(folder);
        program = bin.path() + "/ours/tobrin";
        for (const QString& file : {program, bin.path() + "/other/tobrin"}) {
            QFile executable(file);
            executable.open(QIODevice::WriteOnly);
            executable.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        }
        QFile::link(program, bin.path() + "/linked/tobrin");
    }
    ~AutostartEntrySearchPathTest() override { qputenv("PATH", m_savedPath); }

    // An empty folder list sets PATH to an empty string.
    void searchPath(const QStringList& folders) {
        QStringList paths;
        for (const QString& folder : folders)
            paths << bin.path() + "/" + folder;
        qputenv("PATH", paths.join(':').toUtf8());
    }

    QTemporaryDir bin;
    QString program;

private:
    QByteArray m_savedPath;
};

// The bare name is used only when the first PATH match resolves to this very program, symlinks
// included; a different program found first, or none at all, gives the quoted full path.
TEST_F(AutostartEntrySearchPathTest, NamesTheProgramWhenTheSearchPathFindsThisVeryProgram) {
    const QString fullPath = '"' + program + '"';
    const struct {
        QStringList path;
        QString exec;
    } cases[] = {
        {{"ours"}, "tobrin"},          {{"linked"}, "tobrin"}, // /usr/bin/tobrin as a link to the real file
        {{"other", "ours"}, fullPath}, {{"other"}, fullPath},  {{}, fullPath},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path.join(':').toStdString());
        searchPath(c.path);
        EXPECT_EQ(AutostartEntry::execFor(program), c.exec);
    }

    searchPath({"ours"});
    AutostartEntry(QStringLiteral("com.tobrin.test"), program).set(true);
    EXPECT_TRUE(entry().contains("\nExec=tobrin\n")) << entry().toStdString();
    EXPECT_TRUE(entry().contains("\nTryExec=tobrin\n")) << entry().toStdString();
}

// GLib's desktop-entry loader, which the desktops' session managers use to start
// autostart entries, runs the program while it exists and skips the entry once
// it is gone instead of failing at every login.
TEST_F(AutostartEntrySearchPathTest, TheDesktopSkipsTheEntryOnceTheProgramIsGone) {
    const QString gio = QStandardPaths::findExecutable(QStringLiteral("gio"));
    if (gio.isEmpty())
        GTEST_SKIP() << "gio (libglib2.0-bin) is not installed";
    QTemporaryDir place;
    const QString ran = place.path() + "/ran";
    // The folder name holds a space and a backslash, so the launch depends on Exec's quoting.
    const QString script = place.path() + "/a b\\c/tobrin";
    ASSERT_TRUE(QDir().mkpath(QFileInfo(script).absolutePath()));
    QFile file(script);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QStringLiteral("#!/bin/sh\n/usr/bin/touch '%1'\n").arg(ran).toUtf8());
    file.close();
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    searchPath({});
    AutostartEntry login(QStringLiteral("com.tobrin.test"), script);
    login.set(true);

    // Counts the launch as a success only on a normal exit with code 0.
    const auto launch = [&] {
        QProcess process;
        process.start(gio, {QStringLiteral("launch"), login.entryPath()});
        process.waitForFinished(10000);
        return process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
    };
    EXPECT_TRUE(launch()) << entry().toStdString();
    // Polls for the marker file up to 100 × 20 ms = 2 s, since gio can return before the script
    // has run.
    for (int i = 0; i < 100 && !QFile::exists(ran); ++i)
        QThread::msleep(20);
    EXPECT_TRUE(QFile::exists(ran));

    // Once the program file is removed, the same entry must fail to launch.
    QFile::remove(script);
    EXPECT_FALSE(launch());
}

// The path is wrapped in double quotes; quote, dollar and backtick get a backslash, and every
// backslash is then doubled again for the desktop file's string level, so one backslash becomes
// four. A newline or % makes execValue return nullopt.
TEST(LoginItemExec, QuotesThePathSoTheDesktopReadsItBack) {
    const struct {
        QString path;
        QString value;
    } cases[] = {
        {"/usr/bin/tobrin", R"("/usr/bin/tobrin")"},
        {"/home/a b/Tobrin.app/Contents/MacOS/tobrin", R"("/home/a b/Tobrin.app/Contents/MacOS/tobrin")"},
        {R"(/x/"q"/t)", R"("/x/\\"q\\"/t")"},
        {R"(/x/$HOME/`id`/t)", R"("/x/\\$HOME/\\`id\\`/t")"},
        {R"(/x/back\slash)", R"("/x/back\\\\slash")"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        EXPECT_EQ(AutostartEntry::execValue(c.path), c.value);
    }
    EXPECT_EQ(AutostartEntry::execValue("/x/new\nline"), std::nullopt);
    EXPECT_EQ(AutostartEntry::execValue("/x/100%/t"), std::nullopt);
}

// A plain file named autostart blocks creating the folder, so set(true) logs the prefixed message
// and leaves the entry off. A % in the path is refused the same way, and an id containing ../ must
// not write outside the autostart folder.
TEST_F(AutostartEntryTest, FailuresAreLoggedAndChangeNothing) {
    // A file where the autostart folder should be.
    QFile blocker(config.path() + "/autostart");
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    testing::internal::CaptureStderr();
    login.set(true);
    const std::string logged = testing::internal::GetCapturedStderr();
    EXPECT_EQ(logged.rfind("Tobrin: start-at-login change failed: ", 0), 0u) << logged;
    EXPECT_FALSE(login.isEnabled());

    AutostartEntry percent(QStringLiteral("percent"), QStringLiteral("/opt/100%/tobrin"));
    testing::internal::CaptureStderr();
    percent.set(true);
    const std::string refused = testing::internal::GetCapturedStderr();
    EXPECT_EQ(refused.rfind("Tobrin: start-at-login change failed: ", 0), 0u) << refused;
    EXPECT_FALSE(percent.isEnabled());

    AutostartEntry escaping(QStringLiteral("../evil"), QStringLiteral("/usr/bin/tobrin"));
    escaping.set(true);
    EXPECT_FALSE(QFile::exists(config.path() + "/evil.desktop"));
}

} // namespace
