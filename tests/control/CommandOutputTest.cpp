// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/control/CommandOutput.h"

#include "core/control/CalendarEvents.h"
#include "core/control/CommandLine.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

namespace {

// Tests how CommandOutput renders status and events, both as lines for people and as JSON, and how
// it reads an events window from a request. idle builds a status map with nothing active, and with
// lays changed keys over a copy of it, so each case states only what differs. Status maps use
// capitalised keys, and the JSON form is expected to rename them to lower camel case.
QVariantMap idle() {
    return {{QStringLiteral("Title"), QString()},
            {QStringLiteral("TimerState"), QStringLiteral("idle")},
            {QStringLiteral("KeyboardLocked"), false},
            {QStringLiteral("IsOpen"), false}};
}

// Takes status by value, so idle() itself is never changed, and a key in changes replaces the same
// key in status.
QVariantMap with(QVariantMap status, const QVariantMap& changes) {
    for (auto it = changes.cbegin(); it != changes.cend(); ++it)
        status.insert(it.key(), it.value());
    return status;
}

TEST(CommandOutputTest, StatusLinesForPeople) {
    const QList<QVariantMap> noFiles;
    struct Case {
        const char* name;
        QVariantMap status;
        QList<QVariantMap> files;
        QStringList lines;
    };
    // Lines keep a fixed order: song, timer, keyboard, card, then one line per calendar file. The
    // artist appears only when present, and Playing chooses between playing and paused. A
    // remaining time of 125 seconds prints as 2:05 and 30 prints as 0:30.
    const Case cases[] = {
        {"nothing going on",
         idle(),
         noFiles,
         {"Song: none", "Timer: none", "Keyboard: unlocked", "Card: closed"}},
        {"a song with its artist, playing",
         with(idle(), {{"Title", "Blue"}, {"Artist", "Joni"}, {"Playing", true}}),
         noFiles,
         {"Song: Blue by Joni (playing)", "Timer: none", "Keyboard: unlocked", "Card: closed"}},
        {"a song without artist, paused",
         with(idle(), {{"Title", "Blue"}, {"Playing", false}}),
         noFiles,
         {"Song: Blue (paused)", "Timer: none", "Keyboard: unlocked", "Card: closed"}},
        {"a focus timer, the keyboard locked, the card open",
         with(idle(), {{"TimerState", "running"},
                       {"TimerRemaining", 125.0},
                       {"FocusLabel", "Write"},
                       {"KeyboardLocked", true},
                       {"KeyboardLockRemaining", 30.0},
                       {"IsOpen", true},
                       {"Tab", "timer"}}),
         noFiles,
         {"Song: none", "Timer: running, 2:05 left (Write)", "Keyboard: locked, 0:30 left",
          "Card: open on timer"}},
        {"calendar files after the rest",
         idle(),
         {{{"path", "/home/a/work.ics"}, {"read", 12}, {"leftOut", 1}}},
         {"Song: none", "Timer: none", "Keyboard: unlocked", "Card: closed",
          "Calendar file /home/a/work.ics: 12 read, 1 left out"}},
    };
    // Each case compares the whole list of lines, so an extra or missing line fails too.
    for (const Case& c : cases)
        EXPECT_EQ(CommandOutput::status(c.status, c.files, CommandOutput::Form::text), c.lines) << c.name;
}

TEST(CommandOutputTest, StatusJsonIsOneLineInLowerCamelCase) {
    // Expects 90.4871 to come out as 90.5, the nearest tenth.
    const QStringList lines =
        CommandOutput::status(with(idle(), {{"Title", "Blue"}, {"TimerRemaining", 90.4871}}),
                              {{{"path", "/a.ics"}, {"read", 2}, {"leftOut", 0}}}, CommandOutput::Form::json);
    // The whole status, calendar files included, is one JSON object on one line.
    ASSERT_EQ(lines.size(), 1);
    const QJsonObject object = QJsonDocument::fromJson(lines.front().toUtf8()).object();
    EXPECT_EQ(object.value("title").toString(), "Blue");
    // Times to a tenth of a second, not to the last bit of the reading.
    EXPECT_EQ(object.value("timerRemaining").toDouble(), 90.5);
    EXPECT_FALSE(lines.front().contains("4871")) << lines.front().toStdString();
    // The capitalised key must be gone, not kept beside the renamed one.
    EXPECT_FALSE(object.contains("Title"));
    const QJsonArray files = object.value("calendarFiles").toArray();
    ASSERT_EQ(files.size(), 1);
    EXPECT_EQ(files.at(0).toObject().value("path").toString(), "/a.ics");
}

TEST(CommandOutputTest, EventsWithoutAnyAreSaidSoOrAnEmptyArray) {
    // With no events, the text form gives a sentence and the JSON form gives an empty array.
    EXPECT_EQ(CommandOutput::events({}, CommandOutput::Form::text), QStringList{"No events."});
    EXPECT_EQ(CommandOutput::events({}, CommandOutput::Form::json), QStringList{"[]"});
}

TEST(CommandOutputTest, TheEventsWindowIsReadAgainstTheGivenNow) {
    const Instant now = 1896168600;
    CommandRequest request;
    request.kind = CommandRequest::Kind::events;
    // With neither bound given, the window starts at now and ends where the card's window ends.
    EXPECT_EQ(CommandOutput::eventsWindow(request, now),
              (std::pair{now, CalendarEvents::cardWindow(now).second}));

    // Both bounds are read against the passed now, so the result does not depend on the real
    // clock.
    request.from = QStringLiteral("@100");
    request.to = QStringLiteral("now");
    EXPECT_EQ(CommandOutput::eventsWindow(request, now), (std::pair<Instant, Instant>{100, now}));

    // One unreadable bound makes the whole window come back empty.
    request.to = QStringLiteral("someday");
    EXPECT_EQ(CommandOutput::eventsWindow(request, now), std::nullopt);
}

} // namespace
