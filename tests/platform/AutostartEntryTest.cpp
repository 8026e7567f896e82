#include "platform/linux/AutostartEntry.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

class AutostartEntryTest : public ::testing::Test {
protected:
    AutostartEntryTest() { qputenv("XDG_CONFIG_HOME", config.path().toUtf8()); }

    QByteArray entry() const {
        QFile file(config.path() + "/autostart/com.tobrin.test.desktop");
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    QTemporaryDir config;
    AutostartEntry login{QStringLiteral("com.tobrin.test"), QStringLiteral("/opt/Tobrin/bin/tobrin")};
};

TEST_F(AutostartEntryTest, WritesRemovesAndReadsBackTheAutostartEntry) {
    EXPECT_EQ(login.entryPath(), config.path() + "/autostart/com.tobrin.test.desktop");
    EXPECT_FALSE(login.isEnabled());

    login.set(true);
    EXPECT_TRUE(login.isEnabled());
    const QByteArray written = entry();
    EXPECT_TRUE(written.startsWith("[Desktop Entry]\n"));
    EXPECT_TRUE(written.contains("\nType=Application\n"));
    EXPECT_TRUE(written.contains("\nExec=\"/opt/Tobrin/bin/tobrin\"\n"));

    login.set(true); // already on: written again, still on
    EXPECT_TRUE(login.isEnabled());

    login.set(false);
    EXPECT_FALSE(login.isEnabled());
    EXPECT_FALSE(QFile::exists(login.entryPath()));
    login.set(false); // already off: nothing to remove, nothing fails
    EXPECT_FALSE(login.isEnabled());
}

TEST_F(AutostartEntryTest, AHiddenEntryCountsAsOff) {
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
    };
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
        {"/x/100%/t", R"("/x/100%%/t")"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        EXPECT_EQ(AutostartEntry::execValue(c.path), c.value);
    }
    EXPECT_EQ(AutostartEntry::execValue("/x/new\nline"), std::nullopt);
}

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

    AutostartEntry escaping(QStringLiteral("../evil"), QStringLiteral("/usr/bin/tobrin"));
    escaping.set(true);
    EXPECT_FALSE(QFile::exists(config.path() + "/evil.desktop"));
}

} // namespace
