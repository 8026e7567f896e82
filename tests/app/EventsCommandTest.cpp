// SPDX-License-Identifier: GPL-3.0-or-later
#include "ChildProcess.h"
#include "DbusDaemon.h"
#include "Eventually.h"
#include "TemporaryFolder.h"

#include <chrono>
#include <filesystem>
#include <fstream>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <sys/wait.h>

// The real program without a display, its calendar a file, asked for events the way a
// status bar asks: by its own command line.

namespace {

using namespace std::chrono_literals;
using tobrin::test::ChildProcess;
using tobrin::test::DbusDaemon;
using tobrin::test::eventually;
using tobrin::test::TemporaryFolder;

// Creates any missing parent folders, then replaces the file; binary mode keeps the calendar's
// CRLF line endings exactly as written.
void writeFile(const std::string& path, const std::string& contents) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path, std::ios::binary | std::ios::trunc) << contents;
}

using Outcome = ChildProcess::Finished;

// Each test gets its own session bus, temporary home and long-running copy of the program; every
// cli call starts a second copy with the same environment, which answers from that running copy.
class EventsCommandTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(daemon.start()) << daemon.error();
        calendar = home.filePath("calendars/work.ics");
        // Three events: a daily standup at 09:00 UTC that happens twice, an all-day holiday, and
        // one with an empty start. The first test expects two counted as read and one as left out.
        writeFile(calendar,
                  "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nX-WR-CALNAME:Work\r\n"
                  "BEGIN:VEVENT\r\nUID:standup\r\nDTSTART:20300114T090000Z\r\nDURATION:PT15M\r\n"
                  "SUMMARY:Standup\r\nLOCATION:\r\nDESCRIPTION:\r\nRRULE:FREQ=DAILY;COUNT=2\r\nEND:VEVENT\r\n"
                  "BEGIN:VEVENT\r\nUID:holiday\r\nDTSTART;VALUE=DATE:20300115\r\nSUMMARY:Holiday\r\n"
                  "END:VEVENT\r\n"
                  "BEGIN:VEVENT\r\nUID:broken\r\nDTSTART:\r\nSUMMARY:Broken\r\nEND:VEVENT\r\n"
                  "END:VCALENDAR\r\n");
        writeFile(home.filePath("config/tobrin/tobrin.conf"),
                  "[General]\ncalendarAccess=true\ncalendarPaths=" + calendar + "\n");
        std::filesystem::create_directories(home.filePath("run"));
        // XDG_RUNTIME_DIR must belong to the user alone (mode 0700) under the XDG base directory
        // rules.
        std::filesystem::permissions(home.filePath("run"), std::filesystem::perms::owner_all);
        options.input = ChildProcess::Input::Null;
        options.captureError = false;
        // std::nullopt removes DISPLAY and WAYLAND_DISPLAY from the environment, so only the
        // offscreen platform is left. TZ fixes the local offset at +09:00, so 09:00Z is expected
        // as 18:00+09:00.
        options.environment = {{"HOME", home.path()},
                               {"XDG_CONFIG_HOME", home.filePath("config")},
                               {"XDG_DATA_HOME", home.filePath("data")},
                               {"XDG_RUNTIME_DIR", home.filePath("run")},
                               {"DBUS_SESSION_BUS_ADDRESS", daemon.address()},
                               {"DISPLAY", std::nullopt},
                               {"WAYLAND_DISPLAY", std::nullopt},
                               {"QT_QPA_PLATFORM", "offscreen"},
                               {"TZ", "Asia/Tokyo"}};
        // Started with no arguments, this copy keeps running as the instance that later command
        // lines ask.
        ASSERT_TRUE(tobrin.start(TOBRIN_EXECUTABLE, {}, options));
    }

    void TearDown() override { tobrin.stop(); }

    // Copies the shared options but captures stderr, so tests can check the refusal messages. The
    // call waits for the command to finish.
    Outcome cli(const std::vector<std::string>& arguments) {
        ChildProcess::Options cliOptions = options;
        cliOptions.captureError = true;
        return ChildProcess::run(TOBRIN_EXECUTABLE, arguments, cliOptions);
    }

    // A failed command gives an empty document, so `.object()` and `.array()` come back empty. The
    // polling loop below then simply tries again.
    QJsonDocument json(const std::vector<std::string>& arguments) {
        const Outcome outcome = cli(arguments);
        if (outcome.status != 0)
            return {};
        return QJsonDocument::fromJson(QByteArray::fromStdString(outcome.output));
    }

    DbusDaemon daemon;
    TemporaryFolder home;
    std::string calendar;
    ChildProcess::Options options;
    ChildProcess tobrin;
};

TEST_F(EventsCommandTest, EventsOfAWindowWithTheirOffsetsAndTheFilesCounts) {
    // The file is read once the calendar source started.
    QJsonArray files;
    // Polls for up to 30s. Until the running copy has read the file, the status has no
    // calendarFiles entries.
    ASSERT_TRUE(eventually(
        [&] {
            files = json({"status", "--json"}).object().value("calendarFiles").toArray();
            return !files.isEmpty();
        },
        30s));
    ASSERT_EQ(files.size(), 1);
    EXPECT_EQ(files[0].toObject().value("path").toString().toStdString(), calendar);
    EXPECT_EQ(files[0].toObject().value("read").toInt(), 2);
    EXPECT_EQ(files[0].toObject().value("leftOut").toInt(), 1);

    // The window from the 14th to the 16th holds both standups and the holiday. They come back in
    // start order: the 14th at 18:00, the 15th at 00:00 (the holiday), then the 15th at 18:00.
    const QJsonArray events =
        json({"events", "--json", "--from", "2030-01-14", "--to", "2030-01-16"}).array();
    ASSERT_EQ(events.size(), 3) << QJsonDocument(events).toJson().toStdString();
    const QJsonObject first = events[0].toObject();
    EXPECT_EQ(first.value("title").toString(), "Standup");
    EXPECT_EQ(first.value("startText").toString(), "2030-01-14T18:00:00+09:00");
    EXPECT_EQ(first.value("endText").toString(), "2030-01-14T18:15:00+09:00");
    EXPECT_FALSE(first.value("allDay").toBool());
    EXPECT_EQ(first.value("calendar").toString(), "Work");
    EXPECT_EQ(first.value("source").toString(), "file");
    EXPECT_EQ(first.value("file").toString().toStdString(), calendar);
    EXPECT_EQ(events[1].toObject().value("title").toString(), "Holiday");
    EXPECT_TRUE(events[1].toObject().value("allDay").toBool());
    // An all-day event is expected to start at local midnight, with the +09:00 offset.
    EXPECT_EQ(events[1].toObject().value("startText").toString(), "2030-01-15T00:00:00+09:00");
    EXPECT_EQ(events[2].toObject().value("startText").toString(), "2030-01-15T18:00:00+09:00");

    // For people: one line each, the calendar's name beside the title.
    const Outcome lines = cli({"events", "--from", "2030-01-14T00:00+09:00", "--to", "2030-01-15"});
    ASSERT_EQ(lines.status, 0) << lines.error;
    // With --to 2030-01-15, only the first standup is listed; the holiday starting at that
    // midnight is not. Each line has the time range joined by an en dash and two spaces between
    // fields.
    EXPECT_EQ(lines.output, "Mon 14 Jan 18:00–18:15  Standup  (Work)\n");
}

TEST_F(EventsCommandTest, WindowsThatCannotBeAnsweredSayWhy) {
    // Waits until the running copy answers, so each refusal below comes from it and not from a
    // failed start.
    ASSERT_TRUE(eventually([&] { return cli({"status"}).status == 0; }, 30s));
    // Refused by the running copy, it exits as a refused command line does.
    const Outcome backwards = cli({"events", "--from", "2030-01-16", "--to", "2030-01-14"});
    // Exit status 2 matches the status for a malformed command line.
    EXPECT_EQ(backwards.status, 2);
    EXPECT_NE(backwards.error.find("the window ends before it starts"), std::string::npos) << backwards.error;
    const Outcome unreadable = cli({"events", "--from", "next tuesday"});
    EXPECT_EQ(unreadable.status, 2);
    EXPECT_NE(unreadable.error.find("is not a moment"), std::string::npos) << unreadable.error;
    // --from is accepted only by events. Given to status, the command is refused with the same
    // status 2.
    const Outcome stray = cli({"status", "--from", "today"});
    EXPECT_EQ(stray.status, 2);
}

} // namespace
