#pragma once

#include "platform/Clock.h"

#include <vector>

#include <QObject>
#include <QString>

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

    friend bool operator==(const CalendarEvent&, const CalendarEvent&) = default;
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

signals:
    // The calendar data changed: events() may answer differently now.
    void changed();
};
