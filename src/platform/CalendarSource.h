// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/Clock.h"

#include <functional>
#include <vector>

#include <QObject>
#include <QString>
#include <QStringList>

// One occurrence of a calendar event: a repeating event gives one of these per
// occurrence, already placed on the timeline.
struct CalendarEvent {
    // The event's identifier as its calendar knows it; empty when it has none.
    QString identifier;
    QString title;
    Instant start = 0;
    Instant end = 0;
    bool allDay = false;
    // The colour of the event's calendar as the calendar gives it ("#3465a4"),
    // empty when it has none.
    QString color;
    // The name of the calendar the event belongs to, as its owner calls it.
    QString calendar{};
    // The iCalendar file the event was read from; empty for the calendar server's events.
    QString file{};

    friend bool operator==(const CalendarEvent&, const CalendarEvent&) = default;
};

// What was made of one calendar file at its last reading.
struct CalendarFileCount {
    QString path;
    // Events read; a repeating event and each of its changed occurrences count one each.
    int read = 0;
    // Events left out because they cannot be placed (no readable start, an unreadable rule).
    int leftOut = 0;

    friend bool operator==(const CalendarFileCount&, const CalendarFileCount&) = default;
};

// Where the user's calendar events come from. Nothing is read before start(),
// which the calendar model calls only once the user has agreed to it.
class CalendarSource : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    // Begins reading and watching the calendars. Sources that connect or parse
    // in the background answer events() with what they have so far and emit
    // changed() when they know more.
    virtual void start() = 0;
    // The occurrences that overlap [from, to), in no particular order.
    virtual std::vector<CalendarEvent> events(Instant from, Instant to) = 0;
    // The occurrences that overlap [from, to), for a one-off question (a script asking
    // about next week) that must not move the window kept for the card. `answer` is
    // called once, on the main thread, unless `context` is gone by then.
    virtual void query(Instant from, Instant to, QObject* context,
                       std::function<void(std::vector<CalendarEvent>)> answer) {
        Q_UNUSED(context);
        answer(events(from, to));
    }
    // The iCalendar files and folders the user listed, in the order listed. Sources
    // that read no files ignore them.
    virtual void setFilePaths(QStringList paths) { Q_UNUSED(paths); }
    // Per calendar file, what its last reading gave; empty for sources without files.
    virtual std::vector<CalendarFileCount> fileCounts() const { return {}; }

signals:
    // The calendar data changed: events() may answer differently now.
    void changed();
};
