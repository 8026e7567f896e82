// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/state/NotchState.h"
#include "platform/fake/ManualScheduler.h"
#include "platform/linux/IniSettingsStore.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// An ASSERT in a void helper returns only from the helper; the calling test goes on.
void writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// A missing or unreadable file reads as empty bytes, so a comparison fails instead of the test
// stopping.
QByteArray readFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

struct SettingsFileTest : ::testing::Test {
    QTemporaryDir dir;
    ManualScheduler scheduler;
    // The fixture never creates the tobrin subfolder, so SettingsSurviveARestart relies on the
    // store creating it when writing.
    QString path() const { return dir.filePath("tobrin/tobrin.conf"); }
};

// The inner scope destroys the first store and state, so the second pair reads only what reached
// the file. The notes hold a newline, '=' and brackets to check that they survive the INI format.
TEST_F(SettingsFileTest, SettingsSurviveARestart) {
    {
        IniSettingsStore store(path());
        NotchState state(store, scheduler);
        state.setLyricsOn(true);
        state.setHoverOpens(false);
        state.setAccentName("Violet");
        state.setNotes("line one\nline two = with [brackets]");
    }
    IniSettingsStore store(path());
    NotchState state(store, scheduler);
    EXPECT_TRUE(state.lyricsOn());
    EXPECT_FALSE(state.hoverOpens());
    EXPECT_EQ(state.accentName(), "Violet");
    EXPECT_EQ(state.notes(), "line one\nline two = with [brackets]");
    EXPECT_TRUE(state.showMusic()) << "untouched keys keep their defaults";
}

// A damaged file reads as defaults, and its bytes are kept unchanged beside it under ".corrupt". A
// later write must still produce a file that a fresh store reads back.
TEST_F(SettingsFileTest, DamagedFileGivesDefaultsAndKeepsTheOriginal) {
    const struct {
        const char* name;
        QByteArray contents;
    } cases[] = {
        {"binary garbage", QByteArray("\x01\x02\xff\xfe\x00garbage\n=\n", 15)},
        {"broken section header", "[General\nshowMusic=banana\n"},
    };
    for (const auto& c : cases) {
        QTemporaryDir caseDir;
        const QString file = caseDir.filePath("tobrin.conf");
        writeFile(file, c.contents);
        IniSettingsStore store(file);
        NotchState state(store, scheduler);
        EXPECT_TRUE(state.showMusic()) << c.name;
        EXPECT_EQ(state.accentName(), "Amber") << c.name;
        EXPECT_EQ(readFile(file + ".corrupt"), c.contents) << c.name;

        state.setLyricsOn(true);
        IniSettingsStore reread(file);
        EXPECT_TRUE(NotchState(reread, scheduler).lyricsOn()) << c.name << ": writing works after damage";
    }
}

// Lines before the broken header still take effect.
TEST_F(SettingsFileTest, ReadableLinesOfADamagedFileStillCount) {
    QDir().mkpath(dir.filePath("tobrin"));
    writeFile(path(), "[General]\nrememberTab=true\n[broken\n");
    IniSettingsStore store(path());
    EXPECT_TRUE(NotchState(store, scheduler).rememberTab());
}

TEST_F(SettingsFileTest, UnreadablePathGivesDefaults) {
    // A folder where the file should be cannot be read (even by root).
    QDir().mkpath(path());
    IniSettingsStore store(path());
    NotchState state(store, scheduler);
    EXPECT_TRUE(state.showMusic());
    EXPECT_EQ(state.notes(), "");

    // The failed write is told once, not at every change that follows.
    testing::internal::CaptureStderr();
    state.setShowMusic(false);
    state.setShowMusic(true);
    const std::string logged = testing::internal::GetCapturedStderr();
    // rfind at position 0 returns 0 only when the output starts with the message.
    EXPECT_EQ(logged.rfind("Tobrin: settings write failed: ", 0), 0u) << logged;
    // Searching from position 1 finds no second prefix, so the second failing write logged
    // nothing.
    EXPECT_EQ(logged.find("Tobrin: ", 1), std::string::npos) << logged;
}

} // namespace
