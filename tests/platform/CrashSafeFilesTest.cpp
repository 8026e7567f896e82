// SPDX-License-Identifier: GPL-3.0-or-later
#include "ChildProcess.h"
#include "TemporaryFolder.h"
#include "WriterPayload.h"

#include <chrono>
#include <csignal>
#include <optional>
#include <random>
#include <thread>

#include <QFile>
#include <QSettings>

#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;
using tobrin::test::ChildProcess;
using tobrin::test::TemporaryFolder;

std::optional<long long> versionInFile(const std::string& path) {
    QFile file(QString::fromStdString(path));
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return writerVersionOf(file.readAll());
}

std::optional<long long> versionInSettings(const std::string& path) {
    QSettings settings(QString::fromStdString(path), QSettings::IniFormat);
    const QString notes = settings.value(QStringLiteral("notes")).toString();
    if (settings.status() != QSettings::NoError)
        return std::nullopt;
    return writerVersionOf(notes.toLatin1());
}

// A writer killed outright at random moments, a thousand times over, while it rewrites the
// settings (where the notes live) or a plain file: after every kill the file must hold one
// whole version, the last one finished or the one being written, never a cut or empty file.
TEST(CrashSafeFiles, KilledWriterLeavesTheOldOrTheNewContents) {
    struct Kind {
        const char* name;
        std::string file;
        std::optional<long long> (*versionIn)(const std::string&);
    };
    const Kind kinds[] = {{"settings", "tobrin.conf", versionInSettings}, {"file", "file", versionInFile}};
    TemporaryFolder folder;
    ChildProcess::Options options;
    options.input = ChildProcess::Input::Null;
    for (const Kind& kind : kinds)
        ASSERT_EQ(
            ChildProcess::run(TOBRIN_CRASH_WRITER, {kind.name, folder.path(), "0", "once"}, options).status,
            0);

    const unsigned seed = std::random_device{}();
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 random(seed);
    // Anywhere in the first writes, each of which takes a few milliseconds on a disk.
    std::uniform_int_distribution<int> moment(0, 20000);
    for (int kill = 0; kill < 1000; ++kill) {
        const Kind& kind = kinds[kill % 2];
        ChildProcess writer;
        ASSERT_TRUE(writer.start(TOBRIN_CRASH_WRITER,
                                 {kind.name, folder.path(), std::to_string((kill + 1) * 1000000LL)},
                                 options));
        ASSERT_EQ(writer.readLine(10s), "writing");
        std::this_thread::sleep_for(std::chrono::microseconds(moment(random)));
        writer.kill(SIGKILL);
        ASSERT_TRUE(writer.waitForExit(5s));
        ASSERT_TRUE(kind.versionIn(folder.filePath(kind.file))) << kind.name << " cut by kill " << kill;
    }
}

} // namespace
