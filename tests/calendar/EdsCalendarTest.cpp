// SPDX-License-Identifier: GPL-3.0-or-later
// The data-server source against a real Evolution Data Server: a private session
// bus whose D-Bus activation starts the source registry and the calendar
// factory in temporary home folders, with one local calendar written before.
#pragma push_macro("signals")
#undef signals
#include <libecal/libecal.h>
#pragma pop_macro("signals")

#include "CalendarCases.h"
#include "ChildProcess.h"
#include "DbusDaemon.h"
#include "TemporaryFolder.h"
#include "core/calendar/CalendarModel.h"
#include "core/launch/CalendarWiring.h"
#include "core/state/NotchState.h"
#include "platform/fake/ManualScheduler.h"
#include "platform/fake/MemorySettingsStore.h"
#include "platform/linux/DesktopCalendarSource.h"
#include "platform/linux/EdsCalendarSource.h"

#include <csignal>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <sys/wait.h>

namespace {

using namespace CalendarCases;
using tobrin::test::ChildProcess;
using tobrin::test::TemporaryFolder;

// Names both the .source key file and the data folder of the test calendar, and is the source that
// addEvent looks up.
constexpr const char* calendarUid = "tobrin-test-calendar";
// The second calendar, the one holding exportsText().
constexpr const char* exportsUid = "tobrin-test-exports";

// What Google, Exchange and Thunderbird write, in January 2030: empty properties, an
// all-day occurrence moved by a date-time in a Windows zone, a newer version of an
// event, and an occurrence cancelled by an override with empty properties.
QByteArray exportsText() {
    // The on-call rule repeats every Monday from 7 January; its override, keyed by 14 January in
    // the file's own zone, moves that day's occurrence to the 15th as an all-day event, and the
    // sync override cancels the occurrence on the 15th.
    return "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Tobrin tests//EN\r\n"
           "BEGIN:VTIMEZONE\r\nTZID:GMT Standard Time\r\n"
           "BEGIN:STANDARD\r\nDTSTART:16010101T020000\r\nTZOFFSETFROM:+0100\r\nTZOFFSETTO:+0000\r\n"
           "RRULE:FREQ=YEARLY;INTERVAL=1;BYDAY=-1SU;BYMONTH=10\r\nEND:STANDARD\r\n"
           "BEGIN:DAYLIGHT\r\nDTSTART:16010101T010000\r\nTZOFFSETFROM:+0000\r\nTZOFFSETTO:+0100\r\n"
           "RRULE:FREQ=YEARLY;INTERVAL=1;BYDAY=-1SU;BYMONTH=3\r\nEND:DAYLIGHT\r\nEND:VTIMEZONE\r\n"
           "BEGIN:VEVENT\r\nUID:standup\r\nDTSTAMP:20291201T000000Z\r\nDTSTART:20300114T090000Z\r\n"
           "DURATION:PT1H\r\nSUMMARY:Standup\r\nLOCATION:\r\nDESCRIPTION:\r\nCLASS:\r\nEND:VEVENT\r\n"
           "BEGIN:VEVENT\r\nUID:rota\r\nDTSTAMP:20291201T000000Z\r\nDTSTART;VALUE=DATE:20300107\r\n"
           "DTEND;VALUE=DATE:20300108\r\nRRULE:FREQ=WEEKLY;BYDAY=MO\r\nSUMMARY:On call\r\nEND:VEVENT\r\n"
           "BEGIN:VEVENT\r\nUID:rota\r\nDTSTAMP:20291201T000000Z\r\n"
           "RECURRENCE-ID;TZID=GMT Standard Time:20300114T000000\r\nDTSTART;VALUE=DATE:20300115\r\n"
           "DTEND;VALUE=DATE:20300116\r\nSUMMARY:On call (moved)\r\nLOCATION:\r\nEND:VEVENT\r\n"
           "BEGIN:VEVENT\r\nUID:review\r\nDTSTAMP:20291201T000000Z\r\nSEQUENCE:3\r\n"
           "DTSTART:20300114T130000Z\r\nDURATION:PT1H\r\nSUMMARY:Review (moved)\r\nEND:VEVENT\r\n"
           "BEGIN:VEVENT\r\nUID:sync\r\nDTSTAMP:20291201T000000Z\r\nDTSTART:20300114T070000Z\r\n"
           "DURATION:PT1H\r\nRRULE:FREQ=DAILY;COUNT=3\r\nSUMMARY:Sync\r\nEND:VEVENT\r\n"
           "BEGIN:VEVENT\r\nUID:sync\r\nDTSTAMP:20291201T000000Z\r\nRECURRENCE-ID:20300115T070000Z\r\n"
           "DTSTART:20300115T070000Z\r\nDURATION:PT1H\r\nSTATUS:CANCELLED\r\nCLASS:\r\nLOCATION:\r\n"
           "SUMMARY:Sync\r\nEND:VEVENT\r\n"
           "END:VCALENDAR\r\n";
}

// Already in Seen's order, because seen() sorts what it is compared with. In January Berlin is
// UTC+1, so the sync at 07:00Z shows at 08:00, the standup at 09:00Z at 10:00 with DURATION giving
// the end, and the review at 13:00Z at 14:00. The cancelled sync of the 15th leaves those on the
// 14th and the 16th.
std::vector<Seen> exportsExpected() {
    return {
        {"Sync", localTime(2030, 1, 14, 8), localTime(2030, 1, 14, 9), false},
        {"Standup", localTime(2030, 1, 14, 10), localTime(2030, 1, 14, 11), false},
        {"Review (moved)", localTime(2030, 1, 14, 14), localTime(2030, 1, 14, 15), false},
        {"On call (moved)", localTime(2030, 1, 15), localTime(2030, 1, 16), true},
        {"Sync", localTime(2030, 1, 16, 8), localTime(2030, 1, 16, 9), false},
    };
}

// GLib keeps the first session-bus connection for the whole process, so each
// process of this file talks to one bus only; ctest runs every test on its own.
bool sessionBusTaken = false;

// The address has to be in the environment before g_bus_get_sync, which reads it for the first
// connection and then shares that connection across the process. sessionBusTaken is set even if
// connecting fails, and the caller owns the returned reference.
GDBusConnection* takeSessionBus(const std::string& address) {
    setenv("DBUS_SESSION_BUS_ADDRESS", address.c_str(), 1);
    sessionBusTaken = true;
    GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
    // Stopping the bus at the end must not take the test process with it.
    if (bus)
        g_dbus_connection_set_exit_on_close(bus, FALSE);
    return bus;
}

// Creates the parent folders first and replaces any older contents of the file.
void writeFile(const std::string& path, const QByteArray& contents) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path, std::ios::binary | std::ios::trunc) << contents.toStdString();
}

// The bus, the folders and the services D-Bus activation starts on it, for the whole suite:
// GLib keeps one session-bus connection per process.
class EdsService final {
public:
    // HOME and every XDG folder point under one temporary root, and are set in this process's
    // environment so the client libraries used here see the same folders.
    bool start() {
        const std::string root = m_folder.path();
        m_environment = {{"HOME", root + "/home"},
                         {"XDG_CONFIG_HOME", root + "/config"},
                         {"XDG_DATA_HOME", root + "/data"},
                         {"XDG_CACHE_HOME", root + "/cache"},
                         {"XDG_RUNTIME_DIR", root + "/runtime"}};
        for (const auto& [name, value] : m_environment) {
            std::filesystem::create_directories(value);
            setenv(name.c_str(), value.c_str(), 1);
        }
        // The runtime folder is limited to its owner, as the XDG base-directory rules require of
        // XDG_RUNTIME_DIR.
        std::filesystem::permissions(root + "/runtime", std::filesystem::perms::owner_all);
        // Each key file declares a calendar on the local backend; its DisplayName and Color are
        // what the tests later expect as an event's calendar and colour.
        writeFile(root + "/config/evolution/sources/" + calendarUid + ".source",
                  "[Data Source]\nDisplayName=Tobrin test\nEnabled=true\nParent=local-stub\n\n"
                  "[Calendar]\nBackendName=local\nColor=#62a0ea\nSelected=true\n");
        // The events are written into the folder named after the source's uid under the data
        // folder, before any service is started.
        writeFile(root + "/data/evolution/calendar/" + calendarUid + "/calendar.ics", calendarText());
        writeFile(root + "/config/evolution/sources/" + exportsUid + ".source",
                  "[Data Source]\nDisplayName=Exports\nEnabled=true\nParent=local-stub\n\n"
                  "[Calendar]\nBackendName=local\nColor=#e66100\nSelected=true\n");
        writeFile(root + "/data/evolution/calendar/" + exportsUid + "/calendar.ics", exportsText());
        // Activated services take the daemon's environment, so it gets the temporary homes.
        tobrin::test::DbusDaemon::Options options;
        options.activateInstalledServices = true;
        options.addressWait = std::chrono::milliseconds(10000);
        for (const auto& [name, value] : m_environment)
            options.environment.emplace_back(name, value);
        if (!m_daemon.start(options))
            return false;
        // The process takes its session bus only once the daemon is up; a null connection makes
        // start() fail.
        m_bus = takeSessionBus(m_daemon.address());
        return m_bus != nullptr;
    }

    // Ends every data-server process the bus started, by the PIDs the bus knows them by.
    void stop() {
        if (m_bus) {
            // Every service gets SIGTERM first. The names are then listed again, and each PID
            // still listed is polled with signal 0 every 50 ms for up to 100 tries, about 5
            // seconds, before it is sent SIGKILL.
            for (pid_t pid : servicePids())
                kill(pid, SIGTERM);
            for (pid_t pid : servicePids()) {
                for (int tries = 0; tries < 100 && kill(pid, 0) == 0; ++tries)
                    QTest::qWait(50);
                kill(pid, SIGKILL);
            }
            // The connection is dropped before the daemon stops; takeSessionBus turned off
            // exit-on-close for it.
            g_object_unref(m_bus);
            m_bus = nullptr;
        }
        m_daemon.stop();
    }

    // A second client of the server, adding an event the way another calendar program would.
    bool addEvent(const QByteArray& component) {
        // Takes its own registry and client instead of the source's, so the new event reaches the
        // source under test through the server.
        GError* error = nullptr;
        ESourceRegistry* registry = e_source_registry_new_sync(nullptr, &error);
        if (!registry) {
            g_clear_error(&error);
            return false;
        }
        ESource* source = e_source_registry_ref_source(registry, calendarUid);
        EClient* client = source ? e_cal_client_connect_sync(source, E_CAL_CLIENT_SOURCE_TYPE_EVENTS,
                                                             static_cast<guint32>(-1), nullptr, &error)
                                 : nullptr;
        // Returns true only when the server created the object; any error is reported as a test
        // failure, and each reference taken here is released whichever way it ends.
        bool added = false;
        if (client) {
            // A component that does not parse gives false without a call to the server.
            ICalComponent* event = i_cal_component_new_from_string(component.constData());
            gchar* uid = nullptr;
            added =
                event && e_cal_client_create_object_sync(E_CAL_CLIENT(client), event,
                                                         E_CAL_OPERATION_FLAG_NONE, &uid, nullptr, &error);
            g_free(uid);
            if (event)
                g_object_unref(event);
            g_object_unref(client);
        }
        if (error)
            ADD_FAILURE() << error->message;
        g_clear_error(&error);
        if (source)
            g_object_unref(source);
        g_object_unref(registry);
        return added;
    }

private:
    // Lists the bus names under the data-server prefix and asks the bus for the PID behind each
    // one; a process can own several names, so each PID is kept only once. A failed listing gives
    // an empty list, a failed lookup skips that name, and each call waits at most 5000 ms.
    std::vector<pid_t> servicePids() {
        std::vector<pid_t> pids;
        GVariant* names = g_dbus_connection_call_sync(
            m_bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "ListNames",
            nullptr, G_VARIANT_TYPE("(as)"), G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, nullptr);
        if (!names)
            return pids;
        GVariantIter* iterator = nullptr;
        const gchar* name = nullptr;
        g_variant_get(names, "(as)", &iterator);
        while (g_variant_iter_loop(iterator, "&s", &name)) {
            if (!g_str_has_prefix(name, "org.gnome.evolution.dataserver"))
                continue;
            GVariant* pid = g_dbus_connection_call_sync(
                m_bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                "GetConnectionUnixProcessID", g_variant_new("(s)", name), G_VARIANT_TYPE("(u)"),
                G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, nullptr);
            if (!pid)
                continue;
            guint32 value = 0;
            g_variant_get(pid, "(u)", &value);
            g_variant_unref(pid);
            if (value > 0 && std::find(pids.begin(), pids.end(), static_cast<pid_t>(value)) == pids.end())
                pids.push_back(static_cast<pid_t>(value));
        }
        g_variant_iter_free(iterator);
        g_variant_unref(names);
        return pids;
    }

    // Declared first, so it is destroyed last, after the daemon.
    TemporaryFolder m_folder;
    std::vector<std::pair<std::string, std::string>> m_environment;
    tobrin::test::DbusDaemon m_daemon;
    GDBusConnection* m_bus = nullptr;
};

// One service, kept in a static, serves the whole suite.
struct EdsCalendarTest : ::testing::Test {
    static inline std::unique_ptr<EdsService> service;

    static void SetUpTestSuite() {
        // A process already bound to another bus cannot reach a new one, so the service stays null
        // and every test skips.
        if (sessionBusTaken)
            return;
        service = std::make_unique<EdsService>();
        // If the daemon or the bus connection fails, the service is dropped and SetUp skips each
        // test.
        if (!service->start())
            service.reset();
    }
    static void TearDownTestSuite() {
        if (service)
            service->stop();
        // stop() runs before the service is destroyed, so the data-server processes end while the
        // bus still exists.
        service.reset();
    }
    void SetUp() override {
        if (!service)
            GTEST_SKIP() << "no private bus with the data server";
    }

    // Waits up to 30 seconds for the source to be ready with no fetch in progress.
    static bool connected(EdsCalendarSource& source) {
        return QTest::qWaitFor(
            [&] { return source.state() == EdsCalendarSource::State::ready && !source.isBusy(); }, 30000);
    }
};

TEST_F(EdsCalendarTest, RecurrenceZonesAndAllDayEventsAtTheirLocalTimes) {
    EdsCalendarSource source;
    QSignalSpy available(&source, &EdsCalendarSource::availabilityChanged);
    source.start();
    // This first call starts the fetch of the window; the events are read by the second call, once
    // connected() holds.
    source.events(windowStart(), windowEnd());
    ASSERT_TRUE(connected(source));
    ASSERT_EQ(available.count(), 1);
    EXPECT_TRUE(available.at(0).at(0).toBool());
    EXPECT_GE(source.calendarCount(), 1);
    const std::vector<CalendarEvent> events = source.events(windowStart(), windowEnd());
    // Every Exports event falls in 2030, so only the test calendar's events are seen here, all
    // with its colour and display name.
    EXPECT_EQ(seen(events), expected());
    for (const CalendarEvent& event : events) {
        EXPECT_EQ(event.color, "#62a0ea");
        EXPECT_EQ(event.calendar, "Tobrin test");
    }
}

TEST_F(EdsCalendarTest, AOneOffWindowAsTheServerExpandsItWithoutMovingTheCards) {
    EdsCalendarSource source;
    source.start();
    source.events(windowStart(), windowEnd());
    ASSERT_TRUE(connected(source));
    QSignalSpy changed(&source, &CalendarSource::changed);

    std::optional<std::vector<CalendarEvent>> answer;
    QObject context;
    // The answer arrives through the callback, and the test waits up to 10 seconds for it.
    source.query(localTime(2030, 1, 14), localTime(2030, 1, 17), &context,
                 [&](std::vector<CalendarEvent> events) { answer = std::move(events); });
    ASSERT_TRUE(QTest::qWaitFor([&] { return answer.has_value(); }, 10000));
    // The other calendar's open-ended rules reach January 2030 too.
    std::erase_if(*answer, [](const CalendarEvent& event) { return event.calendar == "Tobrin test"; });
    EXPECT_EQ(seen(*answer), exportsExpected());
    for (const CalendarEvent& event : *answer) {
        EXPECT_EQ(event.calendar, "Exports");
        EXPECT_EQ(event.color, "#e66100");
        // Events that come from the server carry no file path.
        EXPECT_TRUE(event.file.isEmpty());
    }
    // The one-off query leaves the source's own window alone: nothing is fetched again, no change
    // is signalled, and the March events are unchanged.
    EXPECT_FALSE(source.isBusy()) << "the card's window is not fetched again";
    EXPECT_EQ(changed.count(), 0);
    EXPECT_EQ(seen(source.events(windowStart(), windowEnd())), expected());
}

TEST_F(EdsCalendarTest, AnEventFromAnotherClientRaisesTheMeetingPeek) {
    // Virtual time on top of the real server: 13:00 on the test Tuesday.
    ManualScheduler scheduler(localTime(2026, 3, 10, 13, 0));
    MemorySettingsStore settings;
    NotchState state(settings, scheduler);
    state.setCalendarAccess(true);
    EdsCalendarSource source;
    CalendarModel calendar(source, state, scheduler, scheduler);
    CalendarWiring::wireMeetingPeeks(calendar, state);
    calendar.start();
    ASSERT_TRUE(connected(source));
    // At 13:00 the standup and the weekly sync are over, so the New York call at 14:00 comes
    // first.
    ASSERT_FALSE(calendar.events().empty());
    EXPECT_EQ(calendar.events().front().title, "New York call");

    QElapsedTimer elapsed;
    elapsed.start();
    // A second client writes the event at 13:06 Berlin time, six minutes after the virtual
    // present.
    ASSERT_TRUE(
        service->addEvent("BEGIN:VEVENT\r\nUID:added-by-another-client\r\nDTSTAMP:20260101T000000Z\r\n"
                          "DTSTART;TZID=Europe/Berlin:20260310T130600\r\n"
                          "DTEND;TZID=Europe/Berlin:20260310T133000\r\n"
                          "SUMMARY:Surprise meeting\r\nEND:VEVENT\r\n"));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return !calendar.events().empty() && calendar.events().front().title == "Surprise meeting"; },
        10000));
    // Records how long the change took to reach the model as a property in the test report.
    RecordProperty("appeared_after_ms", static_cast<int>(elapsed.elapsed()));

    // It comes first, at its local time, with the server calendar's colour.
    const std::vector<EventItem>& events = calendar.events();
    // At least three events: the new one, the New York call and the review at 15:00.
    ASSERT_GE(events.size(), 3u);
    EXPECT_EQ(events[0].title, "Surprise meeting");
    EXPECT_EQ(events[0].start, localTime(2026, 3, 10, 13, 6));
    EXPECT_FALSE(events[0].tomorrow);
    EXPECT_EQ(events[0].color, QColor("#62a0ea"));
    EXPECT_EQ(events[1].title, "New York call");

    // One virtual minute later the lead is 300 seconds, "In 5 min"; 300 seconds more reach 13:06
    // and "Now".
    scheduler.advance(60);
    EXPECT_EQ(state.peek(), Peek::meeting("Surprise meeting", "In 5 min"));
    scheduler.advance(300);
    EXPECT_EQ(state.peek(), Peek::meeting("Surprise meeting", "Now"));
}

// GLib's warnings and assertion messages while it is alive, from any library.
class GlibComplaints final {
public:
    // Replaces GLib's default log handler while the object lives and puts the previous one back
    // afterwards; messages heard here are not passed on to it.
    GlibComplaints() { m_previous = g_log_set_default_handler(&GlibComplaints::heard, this); }
    ~GlibComplaints() { g_log_set_default_handler(m_previous, nullptr); }
    const std::vector<std::string>& heard() const { return m_heard; }

private:
    // Keeps only errors, criticals and warnings, each as "domain: message", writing a null domain
    // or message as empty.
    static void heard(const gchar* domain, GLogLevelFlags level, const gchar* message, gpointer data) {
        if (level & (G_LOG_LEVEL_ERROR | G_LOG_LEVEL_CRITICAL | G_LOG_LEVEL_WARNING))
            static_cast<GlibComplaints*>(data)->m_heard.push_back(std::string(domain ? domain : "") + ": " +
                                                                  (message ? message : ""));
    }

    GLogFunc m_previous = nullptr;
    std::vector<std::string> m_heard;
};

TEST(DesktopCalendarSource, WithoutTheServerEvolutionsFilesAreReadOnce) {
    if (sessionBusTaken)
        GTEST_SKIP() << "this process already talks to another bus";
    const GlibComplaints complaints;
    TemporaryFolder folder;
    tobrin::test::DbusDaemon bus;
    ASSERT_TRUE(bus.start()) << bus.error();
    GDBusConnection* connection = takeSessionBus(bus.address());
    ASSERT_TRUE(connection);
    // The old value is put back at the end, so the variable is restored for whatever runs after
    // this test.
    const QByteArray savedData = qgetenv("XDG_DATA_HOME");
    // Places a copy of the test calendar where Evolution keeps its built-in calendar, inside the
    // temporary folder, and a folder of .ics files beside it.
    qputenv("XDG_DATA_HOME", QByteArray::fromStdString(folder.path() + "/data"));
    writeFile(folder.path() + "/data/evolution/calendar/system/calendar.ics", calendarText());
    // The vdir event has no DTEND, so it is expected to end at its own start, 15:00Z, shown at
    // 16:00.
    writeFile(folder.path() + "/calendars/home/one.ics",
              "BEGIN:VCALENDAR\r\nBEGIN:VEVENT\r\nUID:vdir\r\nDTSTART:20260311T150000Z\r\n"
              "SUMMARY:From a vdir\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n");

    // The first case loads the reader on a bus without the server; the second names a library path
    // inside the temporary folder where nothing is written, so the reader cannot load.
    const struct {
        const char* name;
        QString module;
    } cases[] = {
        // The bus has no data server: its registry comes up empty, without the built-in calendar.
        {"the reader loaded, no server on the bus", QStringLiteral(TOBRIN_EDS_MODULE)},
        {"the reader missing", QString::fromStdString(folder.path() + "/lib/libtobrin-eds.so")},
    };
    for (const auto& c : cases) {
        DesktopCalendarSource source(c.module, {QString::fromStdString(folder.path() + "/calendars")});
        QSignalSpy available(&source, &DesktopCalendarSource::serverAvailabilityChanged);
        source.start();
        source.events(windowStart(), windowEnd());
        // Waits until the server's availability is known, the file reader is idle, and the window
        // holds the eight expected events plus the vdir one.
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                return source.serverAvailable().has_value() && !source.files().isBusy() &&
                       source.events(windowStart(), windowEnd()).size() == expected().size() + 1;
            },
            30000))
            << c.name;
        // In both cases the server is reported unavailable exactly once.
        ASSERT_EQ(available.count(), 1) << c.name;
        EXPECT_FALSE(available.at(0).at(0).toBool()) << c.name;
        std::vector<Seen> wanted = expected();
        wanted.push_back({"From a vdir", localTime(2026, 3, 11, 16), localTime(2026, 3, 11, 16), false});
        std::sort(wanted.begin(), wanted.end());
        EXPECT_EQ(seen(source.events(windowStart(), windowEnd())), wanted) << c.name;
    }
    // A desktop without the server is an ordinary start, not a fault.
    EXPECT_EQ(complaints.heard(), std::vector<std::string>());

    g_object_unref(connection);
    qputenv("XDG_DATA_HOME", savedData);
}

} // namespace
