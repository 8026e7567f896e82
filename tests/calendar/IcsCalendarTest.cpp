// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/linux/IcsCalendar.h"

#include "CalendarCases.h"
#include "TemporaryFolder.h"
#include "core/launch/CalendarWiring.h"
#include "core/state/NotchState.h"
#include "platform/fake/ManualScheduler.h"
#include "platform/fake/MemorySettingsStore.h"
#include "platform/linux/IcsCalendarSource.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTest>
#include <QThreadPool>

#include <gtest/gtest.h>

namespace {

using namespace CalendarCases;
using tobrin::test::TemporaryFolder;

// Parses with a fresh scan budget each call: `steps` starts at the default `stepsPerScan` and is
// passed as a variable, so `occurrences` can spend it. Each event also gets a fixed colour, so
// tests can check that the colour is passed through.
IcsCalendar::Result read(const QByteArray& text, Instant from = windowStart(), Instant to = windowEnd()) {
    long steps = IcsCalendar::Limits{}.stepsPerScan;
    return IcsCalendar::occurrences(text, from, to, "#00ff00", steps);
}

// The wrapped events must already end in CRLF, because they are placed directly between the header
// and `END:VCALENDAR`.
QByteArray calendarWith(const QByteArray& events) {
    return "BEGIN:VCALENDAR\r\nVERSION:2.0\r\n" + events + "END:VCALENDAR\r\n";
}

// Every event lasts thirty minutes and its summary repeats its UID, so `titles()` can identify
// which events survived. `extra` must end in CRLF because it lands just before `END:VEVENT`.
QByteArray eventText(const QByteArray& uid, const QByteArray& start, const QByteArray& extra = {}) {
    return "BEGIN:VEVENT\r\nUID:" + uid + "\r\nDTSTART:" + start + "\r\nDURATION:PT30M\r\nSUMMARY:" + uid +
           "\r\n" + extra + "END:VEVENT\r\n";
}

// Sorting makes the comparison independent of expansion order. Duplicates are kept, so a rule that
// yields two occurrences in the window shows its title twice.
QStringList titles(const std::vector<CalendarEvent>& events) {
    QStringList list;
    for (const CalendarEvent& event : events)
        list << event.title;
    list.sort();
    return list;
}

// On failure, `problem` is printed beside the skipped count so the reason is visible. Every event
// must carry the colour that `read` passed in.
TEST(IcsCalendar, RecurrenceZonesAndAllDayEventsLandAtTheirLocalTimes) {
    const IcsCalendar::Result result = read(calendarText());
    EXPECT_EQ(result.skipped, 0) << result.problem.toStdString();
    EXPECT_EQ(seen(result.events), expected());
    for (const CalendarEvent& event : result.events)
        EXPECT_EQ(event.color, "#00ff00");
}

// The calendar colour is written as eight hex digits and expected back as the first six, so
// `#FF2968FF` becomes `#FF2968`. The event has only a start, so it has no identifier, no title and
// zero length.
TEST(IcsCalendar, CalendarColourAndMissingFields) {
    const QByteArray text = "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nX-APPLE-CALENDAR-COLOR:#FF2968FF\r\n"
                            "BEGIN:VEVENT\r\nDTSTART:20260310T100000Z\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n";
    const IcsCalendar::Result result = read(text);
    ASSERT_EQ(result.events.size(), 1u);
    EXPECT_EQ(result.events[0].color, "#FF2968");
    EXPECT_TRUE(result.events[0].identifier.isEmpty());
    EXPECT_TRUE(result.events[0].title.isEmpty());
    EXPECT_EQ(result.events[0].end, result.events[0].start) << "no end and no duration: a moment";
}

// Each case pairs damaged or costly input with one good event. It checks that only the bad event
// is lost, and that only the bad event is counted.
TEST(IcsCalendar, BadInputLeavesOutOnlyTheBadEvents) {
    const QByteArray good = eventText("good", "20260310T120000Z");
    struct Case {
        const char* name;
        QByteArray text;
        QStringList titles;
        int skipped;
    };
    // The "often" case starts on Tuesday 10 March 2026 at 10:00 with INTERVAL=30 and COUNT=2. That
    // gives 10:00 and 10:30, both on the Tuesday, so both are kept. The unbounded daily rule from
    // 2020 is not counted as skipped, and two of its occurrences fall inside the window.
    const std::vector<Case> cases{
        {"truncated",
         "BEGIN:VCALENDAR\r\nVERSION:2.0\r\n" + good + "BEGIN:VEVENT\r\nUID:cut\r\nDTSTART:2026031",
         {"good"},
         1},
        {"bad date", calendarWith(good + eventText("bad", "2026XX10T100000Z")), {"good"}, 1},
        {"no such month", calendarWith(good + eventText("bad", "20261310T100000Z")), {"good"}, 1},
        {"no start",
         calendarWith(good + "BEGIN:VEVENT\r\nUID:bad\r\nSUMMARY:bad\r\nEND:VEVENT\r\n"),
         {"good"},
         1},
        {"unreadable rule",
         calendarWith(good + eventText("bad", "20260310T100000Z", "RRULE:FREQ=WEEKLY;COUNT=banana\r\n")),
         {"good"},
         1},
        {"no end to the recurrence",
         calendarWith(good + eventText("daily", "20200101T080000Z", "RRULE:FREQ=DAILY\r\n")),
         {"daily", "daily", "good"},
         0},
        {"100,000 instances",
         calendarWith(good + eventText("dense", "20260310T000000Z", "RRULE:FREQ=MINUTELY;COUNT=100000\r\n")),
         {"good"},
         1},
        {"every second since 2000",
         calendarWith(good + eventText("dense", "20000101T000000Z", "RRULE:FREQ=SECONDLY\r\n")),
         {"good"},
         1},
        // Parts that never match a rule finer than daily: libical would walk it for minutes.
        {"every minute of the last Sunday",
         calendarWith(good + eventText("never", "20260309T000000Z", "RRULE:FREQ=MINUTELY;BYDAY=-1SU\r\n")),
         {"good"},
         1},
        {"every minute of 30 February",
         calendarWith(good + eventText("never", "20260309T000000Z",
                                       "RRULE:FREQ=MINUTELY;BYMONTH=2;BYMONTHDAY=30\r\n")),
         {"good"},
         1},
        {"daily on the last Sunday, a numbered weekday only months and years may have",
         calendarWith(good + eventText("never", "20260309T000000Z", "RRULE:FREQ=DAILY;BYDAY=-1SU\r\n")),
         {"good"},
         1},
        {"every minute on Tuesdays is followed",
         calendarWith(good + eventText("often", "20260310T100000Z",
                                       "RRULE:FREQ=MINUTELY;INTERVAL=30;BYDAY=TU;COUNT=2\r\n")),
         {"good", "often", "often"},
         0},
        // A zone whose rule would take libical minutes to expand loses the rule, not its events.
        {"a zone changing every minute",
         calendarWith("BEGIN:VTIMEZONE\r\nTZID:Test/Zone\r\nBEGIN:STANDARD\r\nDTSTART:19701025T030000\r\n"
                      "TZOFFSETFROM:+0200\r\nTZOFFSETTO:+0100\r\nRRULE:FREQ=MINUTELY;BYDAY=-1SU\r\n"
                      "END:STANDARD\r\nEND:VTIMEZONE\r\n" +
                      good +
                      "BEGIN:VEVENT\r\nUID:zoned\r\nDTSTART;TZID=Test/Zone:20260310T120000\r\n"
                      "DURATION:PT30M\r\nSUMMARY:zoned\r\nEND:VEVENT\r\n"),
         {"good", "zoned"},
         0},
        {"not a calendar", QByteArray("\x89PNG\r\n\x1a\n\0\0garbage", 16), {}, 1},
        {"empty", QByteArray(), {}, 0},
    };
    // `problem` must be empty exactly when nothing was skipped: a reason whenever something is
    // dropped, and none otherwise.
    for (const Case& c : cases) {
        const IcsCalendar::Result result = read(c.text);
        EXPECT_EQ(titles(result.events), c.titles) << c.name;
        EXPECT_EQ(result.skipped, c.skipped) << c.name;
        EXPECT_EQ(result.problem.isEmpty(), c.skipped == 0) << c.name;
    }
}

// Jumping straight to the window must give the same occurrences as walking every date from
// DTSTART. The rules cover interval phases (every 3 days, 7 hours, 45 minutes), zones, negative
// month days, UNTIL and all-day dates.
TEST(IcsCalendar, StartingAtTheWindowGivesWhatWalkingFromTheFirstDateGives) {
    const std::vector<std::pair<QByteArray, QByteArray>> rules{
        {"DTSTART:20190107T090000Z", "FREQ=DAILY"},
        {"DTSTART;TZID=Europe/Berlin:20190107T090000", "FREQ=WEEKLY;BYDAY=MO,TU,WE,FR"},
        {"DTSTART;TZID=America/New_York:20190107T230000", "FREQ=WEEKLY;INTERVAL=2;BYDAY=TU"},
        {"DTSTART:20190110T083000", "FREQ=MONTHLY;BYMONTHDAY=10,11"},
        {"DTSTART:20190108T120000", "FREQ=MONTHLY;BYDAY=2TU"},
        {"DTSTART:20190101T060000Z", "FREQ=DAILY;INTERVAL=3"},
        {"DTSTART:20190101T000000Z", "FREQ=HOURLY;INTERVAL=7"},
        {"DTSTART:20190101T000000Z", "FREQ=MINUTELY;INTERVAL=45"},
        {"DTSTART;VALUE=DATE:19900311", "FREQ=YEARLY"},
        {"DTSTART;VALUE=DATE:20190310", "FREQ=WEEKLY;BYDAY=TU,WE;UNTIL=20300101"},
        {"DTSTART:20190311T100000Z", "FREQ=YEARLY;BYMONTH=3;BYMONTHDAY=10,11"},
        {"DTSTART:20190131T100000Z", "FREQ=MONTHLY;BYMONTHDAY=-21"},
        {"DTSTART:20190506T100000Z", "FREQ=DAILY;INTERVAL=5;BYHOUR=10,22"},
        {"DTSTART;TZID=Europe/Berlin:20140909T023000", "FREQ=WEEKLY;INTERVAL=3"},
    };
    for (const auto& [start, rule] : rules) {
        const QByteArray text = calendarWith("BEGIN:VEVENT\r\nUID:r\r\n" + start +
                                             "\r\nDURATION:PT20M\r\nRRULE:" + rule + "\r\nEND:VEVENT\r\n");
        // Both calls draw on this one huge budget. Only the walking limits turn off `jumpAhead`
        // and raise `stepsPerEvent`, so that walking from 2019 or 1990 is not cut short.
        long steps = 1'000'000'000;
        IcsCalendar::Limits walking;
        walking.jumpAhead = false;
        walking.stepsPerEvent = 1'000'000;
        const auto walked = IcsCalendar::occurrences(text, windowStart(), windowEnd(), {}, steps, walking);
        const auto jumped = IcsCalendar::occurrences(text, windowStart(), windowEnd(), {}, steps);
        // A non-empty walked result keeps the comparison from passing trivially on two empty
        // lists.
        EXPECT_FALSE(walked.events.empty()) << rule.toStdString();
        EXPECT_EQ(seen(jumped.events), seen(walked.events))
            << start.toStdString() << " " << rule.toStdString();
    }
}

// Each of the 200 rules runs hourly from 1990 with a count of one million. With 500,000 shared
// steps, the budget runs out, it ends at or below zero, and every one of the 200 events is counted
// as skipped with nothing produced.
TEST(IcsCalendar, ExpansionStopsWithinTheScanBudget) {
    // Many dense rules share one budget: reading stops expanding once it is spent
    // instead of taking a long time.
    QByteArray events;
    for (int i = 0; i < 200; ++i)
        events += eventText("hourly" + QByteArray::number(i), "19900101T000000Z",
                            "RRULE:FREQ=HOURLY;COUNT=1000000\r\n");
    long steps = 500'000;
    const IcsCalendar::Result result =
        IcsCalendar::occurrences(calendarWith(events), windowStart(), windowEnd(), {}, steps);
    EXPECT_LE(steps, 0);
    EXPECT_EQ(result.skipped, 200);
    EXPECT_TRUE(result.events.empty());
}

// Appends events of a little over 200 bytes each until the text reaches 10 MiB. All of them are in
// 2025, outside the window, so they are neither returned nor skipped. Only "today" remains.
TEST(IcsCalendar, TenMegabytesOfEvents) {
    QByteArray events;
    for (int i = 0; events.size() < 10 * 1024 * 1024; ++i)
        events += eventText("past" + QByteArray::number(i), "20250101T080000Z",
                            "DESCRIPTION:" + QByteArray(200, 'x') + "\r\n");
    events += eventText("today", "20260310T080000Z");
    const IcsCalendar::Result result = read(calendarWith(events));
    EXPECT_EQ(titles(result.events), QStringList{"today"});
    EXPECT_EQ(result.skipped, 0);
}

// The summary carries U+202E, a right-to-left override, followed by four megabytes of `x`. The
// title must lose the mark, so it reads "Pay fdp.exe", and must be cut to 1000 UTF-16 units.
TEST(IcsCalendar, TitlesAreCutAndLoseDirectionMarks) {
    // Four megabytes of title would take seconds to lay out when the meeting peek shows.
    const QByteArray summary = "Pay \u202efdp.exe " + QByteArray(4 * 1024 * 1024, 'x');
    const IcsCalendar::Result result = read(calendarWith(
        "BEGIN:VEVENT\r\nUID:long\r\nDTSTART:20260310T120000Z\r\nSUMMARY:" + summary + "\r\nEND:VEVENT\r\n"));
    ASSERT_EQ(result.events.size(), 1u);
    EXPECT_EQ(result.events[0].title.size(), 1000);
    EXPECT_TRUE(result.events[0].title.startsWith(QStringLiteral("Pay fdp.exe xxx")))
        << result.events[0].title.left(20).toStdString();
}

// Components inside components, as deep as the file says.
QByteArray nested(int depth, const QByteArray& begin = "BEGIN:VALARM\r\n") {
    // Writes `depth` opening lines and then the same number of `END:VALARM` lines inside one
    // event. With `depth` 28, VCALENDAR and VEVENT make thirty levels in all.
    return calendarWith("BEGIN:VEVENT\r\nUID:nested\r\nDTSTART:20260310T120000Z\r\nSUMMARY:nested\r\n" +
                        begin.repeated(depth) + QByteArray("END:VALARM\r\n").repeated(depth) +
                        "END:VEVENT\r\n");
}

// `refused` marks a whole file rejected, in which case no events come back. The 300,000-level
// cases are also written with folded lines (CRLF plus a space continues a line), in lower case,
// with a parameter and with bare LF, so the depth check has to recognise BEGIN in each of those
// forms.
TEST(IcsCalendar, FilesNestedTooDeeplyAreRefusedBeforeTheParserSeesThem) {
    const struct {
        const char* name;
        QByteArray text;
        bool read;
    } cases[] = {
        {"an alarm in an event", nested(1), true},
        {"thirty levels", nested(28), true},
        {"300,000 levels", nested(300'000), false},
        {"300,000 levels, begun on folded lines", nested(300'000, "BEG\r\n IN:VALARM\r\n"), false},
        {"300,000 levels, begun in lower case with parameters", nested(300'000, "begin;x=1 :VALARM\n"),
         false},
    };
    for (const auto& c : cases) {
        const IcsCalendar::Result result = read(c.text);
        EXPECT_EQ(titles(result.events), c.read ? QStringList{"nested"} : QStringList{}) << c.name;
        EXPECT_EQ(result.refused, !c.read) << c.name;
    }
}

// The source over real files and folders, as khal or vdirsyncer leave them.
struct IcsCalendarSourceTest : ::testing::Test {
    // Each test gets its own temporary folder, so file names can repeat between tests.
    TemporaryFolder folder;

    QString path(const QString& name) const { return QString::fromStdString(folder.path()) + "/" + name; }
    // Writes to a `.part` file and renames it into place, so a watcher never sees a half-written
    // calendar. The old file is removed first because `QFile::rename` fails when the target
    // exists. `mkpath` creates folders such as `calendars/work` on demand.
    void write(const QString& name, const QByteArray& contents) {
        QDir().mkpath(QFileInfo(path(name)).absolutePath());
        QFile file(path(name) + ".part");
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(contents);
        file.close();
        QFile::remove(path(name));
        ASSERT_TRUE(QFile::rename(path(name) + ".part", path(name)));
    }
    // Returns false if the source is still busy after ten seconds, which lets callers `ASSERT` on
    // it.
    static bool settle(IcsCalendarSource& source) {
        return QTest::qWaitFor([&] { return !source.isBusy(); }, 10000);
    }
};

// The vdir folder's `color` file colours the events read from that folder. `single.ics` has no
// such file, so its events have an empty colour.
TEST_F(IcsCalendarSourceTest, VdirFoldersAndFilesTheSameCasesAsTheServer) {
    // One event per file in a vdir calendar, with the calendar's colour beside them.
    write("calendars/work/color", "#ff8800\n");
    write("calendars/work/all.ics", calendarText());
    write("single.ics", calendarWith(eventText("single", "20260310T160000Z")));
    IcsCalendarSource source({path("calendars"), path("single.ics")});
    source.start();
    // This first call asks for the window and starts the background read. The answer is taken only
    // after `settle`.
    source.events(windowStart(), windowEnd());
    ASSERT_TRUE(settle(source));

    std::vector<CalendarEvent> events = source.events(windowStart(), windowEnd());
    std::vector<Seen> wanted = expected();
    // 16:00 UTC on 10 March 2026 is 17:00 in Berlin, since summer time starts later that month.
    wanted.push_back({"single", localTime(2026, 3, 10, 17), localTime(2026, 3, 10, 17, 30), false});
    std::sort(wanted.begin(), wanted.end());
    EXPECT_EQ(seen(events), wanted);
    for (const CalendarEvent& event : events)
        EXPECT_EQ(event.color, event.title == "single" ? QString() : QString("#ff8800"))
            << event.title.toStdString();

    // A new event written by another program is seen without asking.
    QSignalSpy changed(&source, &CalendarSource::changed);
    // Adding a file to the watched folder must emit `changed` by itself. Only after that is the
    // source waited on and asked again.
    write("calendars/work/new.ics", calendarWith(eventText("added", "20260311T070000Z")));
    ASSERT_TRUE(changed.wait(10000));
    ASSERT_TRUE(settle(source));
    EXPECT_TRUE(titles(source.events(windowStart(), windowEnd())).contains("added"));

    // A named file edited in place, twice: its watch survives the replacement.
    write("single.ics", calendarWith(eventText("renamed", "20260310T160000Z")));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return titles(source.events(windowStart(), windowEnd())).contains("renamed"); }, 10000));
    write("single.ics", calendarWith(eventText("again", "20260310T160000Z")));
    // The second edit checks that the watch on the replaced file was set up again after the first
    // replacement.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return titles(source.events(windowStart(), windowEnd())).contains("again"); }, 10000));
}

// The deeply nested file is refused on its own. Its neighbour in the same folder is still read.
TEST_F(IcsCalendarSourceTest, OneHostileFileCostsOnlyItsOwnEvents) {
    write("calendars/work/good.ics", calendarWith(eventText("good", "20260310T160000Z")));
    write("calendars/work/nested.ics", nested(300'000));
    IcsCalendarSource source({path("calendars")});
    source.start();
    source.events(windowStart(), windowEnd());
    ASSERT_TRUE(settle(source));
    EXPECT_EQ(titles(source.events(windowStart(), windowEnd())), QStringList{"good"});
}

TEST_F(IcsCalendarSourceTest, AReadWhoseEndIsNeverDeliveredIsFreed) {
    // A read that has finished but not yet been delivered can be replaced by a wider one, or
    // outlived by the source; its result must go with it (the sanitizer run reports a leak).
    write("single.ics", calendarWith(eventText("single", "20260310T160000Z")));
    IcsCalendarSource source({path("single.ics")});
    source.start();
    // Lets the read that `start` began finish in the pool before any window is asked for.
    QThreadPool::globalInstance()->waitForDone();
    source.events(windowStart(), windowEnd());
    ASSERT_TRUE(settle(source));
    EXPECT_EQ(titles(source.events(windowStart(), windowEnd())), QStringList{"single"});

    // Widens the window by 40 years of 365 days, which starts a new read. `waitForDone` lets that
    // read finish, but no event loop runs before the source is destroyed, so the result is never
    // delivered.
    source.events(windowStart(), windowEnd() + Instant(40) * 365 * 86400);
    QThreadPool::globalInstance()->waitForDone();
}

TEST_F(IcsCalendarSourceTest, EvolutionFilesOnlyWhenAskedAndNothingBeforeStart) {
    // `XDG_DATA_HOME` is pointed into the temporary folder so that the Evolution calendar is
    // looked for there. The saved value is put back at the end.
    const QByteArray savedData = qgetenv("XDG_DATA_HOME");
    qputenv("XDG_DATA_HOME", path("data").toUtf8());
    write("data/evolution/calendar/system/calendar.ics",
          calendarWith(eventText("evolution", "20260310T160000Z")));
    IcsCalendarSource source({});
    // Before `start`, asking for events returns nothing and starts no read.
    EXPECT_TRUE(source.events(windowStart(), windowEnd()).empty());
    EXPECT_FALSE(source.isBusy()) << "nothing is read before start";
    source.start();
    source.events(windowStart(), windowEnd());
    ASSERT_TRUE(settle(source));
    EXPECT_TRUE(source.events(windowStart(), windowEnd()).empty());
    // Turning the setting on must bring in the Evolution file without another `start`. The loop
    // polls until it appears.
    source.setIncludeEvolutionFiles(true);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return titles(source.events(windowStart(), windowEnd())) == QStringList{"evolution"}; },
        10000));
    qputenv("XDG_DATA_HOME", savedData);
}

// Calendars as Google, Exchange and Thunderbird write them, each reduced to the one
// feature it shows, for Monday 14 to Wednesday 16 January 2030 in Europe/Berlin (UTC+1).
struct WrittenCase {
    const char* name;
    QByteArray events;
    std::vector<Seen> expected;
};

// The window runs from local midnight on Monday 14 January to midnight on the 17th: three days.
Instant januaryFrom() {
    return localTime(2030, 1, 14);
}
Instant januaryTo() {
    return localTime(2030, 1, 17);
}

// A zone defined in the file under a Windows name. In January its offset is +0000.
const QByteArray gmtStandardTime =
    "BEGIN:VTIMEZONE\r\nTZID:GMT Standard Time\r\n"
    "BEGIN:STANDARD\r\nDTSTART:16010101T020000\r\nTZOFFSETFROM:+0100\r\n"
    "TZOFFSETTO:+0000\r\nRRULE:FREQ=YEARLY;INTERVAL=1;BYDAY=-1SU;BYMONTH=10\r\n"
    "END:STANDARD\r\nBEGIN:DAYLIGHT\r\nDTSTART:16010101T010000\r\n"
    "TZOFFSETFROM:+0000\r\nTZOFFSETTO:+0100\r\n"
    "RRULE:FREQ=YEARLY;INTERVAL=1;BYDAY=-1SU;BYMONTH=3\r\n"
    "END:DAYLIGHT\r\nEND:VTIMEZONE\r\n";

// The Windows-named zone for central Europe: +0100 in January, matching Berlin.
const QByteArray westEuropeStandardTime =
    "BEGIN:VTIMEZONE\r\nTZID:W. Europe Standard Time\r\n"
    "BEGIN:STANDARD\r\nDTSTART:16010101T030000\r\nTZOFFSETFROM:+0200\r\nTZOFFSETTO:+0100\r\n"
    "RRULE:FREQ=YEARLY;INTERVAL=1;BYDAY=-1SU;BYMONTH=10\r\nEND:STANDARD\r\n"
    "BEGIN:DAYLIGHT\r\nDTSTART:16010101T020000\r\nTZOFFSETFROM:+0100\r\nTZOFFSETTO:+0200\r\n"
    "RRULE:FREQ=YEARLY;INTERVAL=1;BYDAY=-1SU;BYMONTH=3\r\nEND:DAYLIGHT\r\nEND:VTIMEZONE\r\n";

// A weekly all-day series on Mondays whose 14 January is moved to the Tuesday by an
// override that names it as written in `recurrenceId`.
QByteArray allDayMovedBy(const QByteArray& recurrenceId) {
    // The series starts on Monday 7 January and its override replaces the 14 January occurrence.
    // The test cases write the same `RECURRENCE-ID` in three forms: a zoned date-time, a UTC
    // date-time and a plain date.
    return "BEGIN:VEVENT\r\nUID:rota\r\nDTSTAMP:20291201T000000Z\r\nDTSTART;VALUE=DATE:20300107\r\n"
           "DTEND;VALUE=DATE:20300108\r\nRRULE:FREQ=WEEKLY;BYDAY=MO\r\nSUMMARY:On call\r\nEND:VEVENT\r\n"
           "BEGIN:VEVENT\r\nUID:rota\r\nDTSTAMP:20291201T000000Z\r\n" +
           recurrenceId +
           "\r\nDTSTART;VALUE=DATE:20300115\r\nDTEND;VALUE=DATE:20300116\r\n"
           "SUMMARY:On call (moved)\r\nEND:VEVENT\r\n";
}

// Builds a one-hour event with a given SEQUENCE. `extra` goes before DTSTART and must end in CRLF.
QByteArray version(const QByteArray& uid, int sequence, const QByteArray& extra, const QByteArray& start,
                   const QByteArray& title) {
    return "BEGIN:VEVENT\r\nUID:" + uid +
           "\r\nDTSTAMP:20291201T000000Z\r\nSEQUENCE:" + QByteArray::number(sequence) + "\r\n" + extra +
           "DTSTART:" + start + "\r\nDURATION:PT1H\r\nSUMMARY:" + title + "\r\nEND:VEVENT\r\n";
}

// Three one-hour occurrences at 09:00 UTC on the 14th, 15th and 16th, which is 10:00 in Berlin.
const QByteArray dailySync = "BEGIN:VEVENT\r\nUID:sync\r\nDTSTAMP:20291201T000000Z\r\n"
                             "DTSTART:20300114T090000Z\r\nDURATION:PT1H\r\nRRULE:FREQ=DAILY;COUNT=3\r\n"
                             "SUMMARY:Sync\r\nEND:VEVENT\r\n";

std::vector<WrittenCase> writtenCases() {
    // A one-hour, timed `Seen` starting at `hour` local time on the given January day, with an
    // empty title for `titled` to fill in.
    const auto hour = [](int day, int hour) {
        return Seen{{}, localTime(2030, 1, day, hour), localTime(2030, 1, day, hour + 1), false};
    };
    const auto titled = [](QString title, Seen seen) {
        seen.title = std::move(title);
        return seen;
    };
    const Seen movedDay{"On call (moved)", localTime(2030, 1, 15), localTime(2030, 1, 16), true};
    // Worked through: Standup at 09:00Z lands at 10:00 local. Planning moves from 09:00 to 14:00
    // in a +0100 zone, so it lands at 14:00 local. Review with SEQUENCE 3 wins over SEQUENCE 1 in
    // either order. Of the two overrides of the 15th, SEQUENCE 2 (07:00Z, so 08:00) beats SEQUENCE
    // 1. The cancelled 15th drops out, leaving the 14th and 16th.
    return {
        {"an empty RRULE and a date without VALUE=DATE, as holiday feeds write them",
         "BEGIN:VEVENT\r\nUID:holiday\r\nDTSTAMP:20291201T000000Z\r\nDTSTART:20300115\r\nDTEND:20300115\r\n"
         "RRULE:\r\nSUMMARY:Holiday\r\nEND:VEVENT\r\n",
         {{"Holiday", localTime(2030, 1, 15), localTime(2030, 1, 16), true}}},
        {"empty LOCATION, DESCRIPTION and CLASS",
         "BEGIN:VEVENT\r\nUID:standup\r\nDTSTAMP:20291201T000000Z\r\nDTSTART:20300114T090000Z\r\n"
         "DURATION:PT1H\r\nSUMMARY:Standup\r\nLOCATION:\r\nDESCRIPTION:\r\nCLASS:\r\nEND:VEVENT\r\n",
         {titled("Standup", hour(14, 10))}},
        {"all-day series moved by a date-time in a Windows zone",
         gmtStandardTime + allDayMovedBy("RECURRENCE-ID;TZID=GMT Standard Time:20300114T000000"),
         {movedDay}},
        {"all-day series moved by a UTC date-time",
         allDayMovedBy("RECURRENCE-ID:20300114T000000Z"),
         {movedDay}},
        {"all-day series moved by a date", allDayMovedBy("RECURRENCE-ID;VALUE=DATE:20300114"), {movedDay}},
        {"timed series in a Windows zone, moved",
         westEuropeStandardTime +
             "BEGIN:VEVENT\r\nUID:planning\r\nDTSTAMP:20291201T000000Z\r\n"
             "DTSTART;TZID=W. Europe Standard Time:20300107T090000\r\n"
             "DTEND;TZID=W. Europe Standard Time:20300107T100000\r\nRRULE:FREQ=WEEKLY\r\n"
             "SUMMARY:Planning\r\nEND:VEVENT\r\n"
             "BEGIN:VEVENT\r\nUID:planning\r\nDTSTAMP:20291201T000000Z\r\n"
             "RECURRENCE-ID;TZID=W. Europe Standard Time:20300114T090000\r\n"
             "DTSTART;TZID=W. Europe Standard Time:20300114T140000\r\n"
             "DTEND;TZID=W. Europe Standard Time:20300114T150000\r\nSUMMARY:Planning (moved)\r\n"
             "END:VEVENT\r\n",
         {titled("Planning (moved)", hour(14, 14))}},
        {"the newer of two versions, written last",
         version("review", 1, {}, "20300114T090000Z", "Review") +
             version("review", 3, {}, "20300114T130000Z", "Review (moved)"),
         {titled("Review (moved)", hour(14, 14))}},
        {"the newer of two versions, written first",
         version("review", 3, {}, "20300114T130000Z", "Review (moved)") +
             version("review", 1, {}, "20300114T090000Z", "Review"),
         {titled("Review (moved)", hour(14, 14))}},
        {"an override written twice",
         dailySync +
             version("sync", 0, "RECURRENCE-ID:20300115T090000Z\r\n", "20300115T110000Z", "Sync (moved)") +
             version("sync", 0, "RECURRENCE-ID:20300115T090000Z\r\n", "20300115T110000Z", "Sync (moved)"),
         {titled("Sync", hour(14, 10)), titled("Sync (moved)", hour(15, 12)), titled("Sync", hour(16, 10))}},
        {"two versions of an override",
         dailySync +
             version("sync", 2, "RECURRENCE-ID:20300115T090000Z\r\n", "20300115T070000Z", "Sync (early)") +
             version("sync", 1, "RECURRENCE-ID:20300115T090000Z\r\n", "20300115T110000Z", "Sync (late)"),
         {titled("Sync", hour(14, 10)), titled("Sync (early)", hour(15, 8)), titled("Sync", hour(16, 10))}},
        {"a cancelled occurrence with empty properties",
         dailySync + "BEGIN:VEVENT\r\nUID:sync\r\nDTSTAMP:20291201T000000Z\r\n"
                     "RECURRENCE-ID:20300115T090000Z\r\nDTSTART:20300115T090000Z\r\nDURATION:PT1H\r\n"
                     "STATUS:CANCELLED\r\nCLASS:\r\nLOCATION:\r\nSUMMARY:Sync\r\nEND:VEVENT\r\n",
         {titled("Sync", hour(14, 10)), titled("Sync", hour(16, 10))}},
    };
}

// Each case gets its own file, named from the case with spaces turned into hyphens. Every case
// must read with nothing left out.
TEST_F(IcsCalendarSourceTest, CalendarsAsProgramsWriteThem) {
    for (const WrittenCase& c : writtenCases()) {
        const QString name = QString::fromLatin1(c.name).replace(' ', '-') + ".ics";
        write(name, calendarWith(c.events));
        IcsCalendarSource source({path(name)});
        source.start();
        source.events(januaryFrom(), januaryTo());
        ASSERT_TRUE(settle(source)) << c.name;
        std::vector<Seen> wanted = c.expected;
        std::sort(wanted.begin(), wanted.end());
        EXPECT_EQ(seen(source.events(januaryFrom(), januaryTo())), wanted) << c.name;
        ASSERT_EQ(source.fileCounts().size(), 1u) << c.name;
        EXPECT_EQ(source.fileCounts()[0].leftOut, 0) << c.name;
    }
}

// Kept has an end date with month 13 but a readable start, so it is still placed. The event with
// an empty start and the one with `COUNT=many` are the ones that cannot be placed.
TEST_F(IcsCalendarSourceTest, OnlyAnEventThatCannotBePlacedIsLeftOutAndCounted) {
    write("mixed.ics",
          calendarWith("BEGIN:VEVENT\r\nUID:kept\r\nDTSTART:20300114T090000Z\r\nLOCATION:\r\n"
                       "DTEND:20301314T100000Z\r\nSUMMARY:Kept\r\nEND:VEVENT\r\n"
                       "BEGIN:VEVENT\r\nUID:no-start\r\nDTSTART:\r\nSUMMARY:No start\r\nEND:VEVENT\r\n"
                       "BEGIN:VEVENT\r\nUID:no-rule\r\nDTSTART:20300114T100000Z\r\n"
                       "RRULE:FREQ=DAILY;COUNT=many\r\nSUMMARY:No rule\r\nEND:VEVENT\r\n" +
                       dailySync));
    IcsCalendarSource source({path("mixed.ics")});
    source.start();
    source.events(januaryFrom(), januaryTo());
    ASSERT_TRUE(settle(source));
    EXPECT_EQ(titles(source.events(januaryFrom(), januaryTo())),
              QStringList({"Kept", "Sync", "Sync", "Sync"}));
    // `leftOut` comes to 2, for the event with no start and the one with the unreadable rule. Kept
    // and the Sync series account for the other two events.
    const std::vector<CalendarFileCount> counts{{path("mixed.ics"), 2, 2}};
    EXPECT_EQ(source.fileCounts(), counts);
    for (const CalendarEvent& event : source.events(januaryFrom(), januaryTo())) {
        EXPECT_EQ(event.file, path("mixed.ics"));
        // `calendar` is the file's base name without `.ics`.
        EXPECT_EQ(event.calendar, "mixed");
    }
}

TEST_F(IcsCalendarSourceTest, TheListedPathsFollowTheSettingWhileRunning) {
    write("before/one.ics", calendarWith(eventText("before", "20260310T160000Z")));
    write("after/one.ics", calendarWith(eventText("after", "20260310T160000Z")));
    // A real `NotchState` on a manual clock and in-memory settings. Its calendar-paths setting
    // drives the source through `followCalendarPaths`, which is wired up before `start`.
    ManualScheduler scheduler(windowStart());
    MemorySettingsStore settings;
    NotchState state(settings, scheduler);
    state.setCalendarPaths(path("before"));
    IcsCalendarSource source({});
    CalendarWiring::followCalendarPaths(state, source);
    source.start();
    source.events(windowStart(), windowEnd());
    ASSERT_TRUE(settle(source));
    EXPECT_EQ(titles(source.events(windowStart(), windowEnd())), QStringList{"before"});

    // The new setting is surrounded by blank lines and spaces, which must be ignored. Only the
    // listed folder is read afterwards, so "before" drops out.
    state.setCalendarPaths("\n  " + path("after") + "  \n\n");
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return titles(source.events(windowStart(), windowEnd())) == QStringList{"after"}; }, 10000));
    // The watcher follows the new list: a file added there is read without asking.
    write("after/two.ics", calendarWith(eventText("added", "20260310T170000Z")));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return titles(source.events(windowStart(), windowEnd())) == QStringList({"added", "after"});
        },
        10000));
}

// Empty text gives no paths. Each line is trimmed and blank lines are dropped. `~/` becomes the
// home folder, while `~other/x` is kept as written.
TEST(CalendarPaths, OnePerLineWithTheHomeFolder) {
    EXPECT_EQ(CalendarWiring::listedCalendarPaths(QString()), QStringList());
    EXPECT_EQ(CalendarWiring::listedCalendarPaths(" /a/b.ics \n\n~/cal\n~other/x\n"),
              QStringList({"/a/b.ics", QDir::homePath() + "/cal", "~other/x"}));
}

} // namespace
