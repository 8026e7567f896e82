// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/CalendarSource.h"

#include <vector>

#include <QByteArray>
#include <QString>

// Reading one iCalendar text into the occurrences that fall into a window:
// repeating events expanded (RRULE, RDATE, EXDATE, RECURRENCE-ID overrides),
// all-day events as local dates, floating times as local time, TZID from the
// file's VTIMEZONE or the built-in zones. No Qt event loop and no shared state,
// so it runs on a worker thread.
namespace IcsCalendar {

// Bounds that keep a hostile or broken file from costing more than a moment.
struct Limits {
    // Steps of one rule's expansion before the window is reached or passed.
    long stepsPerEvent = 100'000;
    // Occurrences of one event inside the window; a denser event is left out.
    int occurrencesPerEvent = 1'000;
    // Steps for everything one scan reads; shared by all files of the scan.
    long stepsPerScan = 2'000'000;
    // Rules without a COUNT start at the window instead of walking from their first date.
    bool jumpAhead = true;
    // Components inside components: real calendars go three deep (an alarm in an event in the
    // calendar). libical frees its tree recursively, so a file nested hundreds of thousands deep
    // would overflow the stack; such a file is not read at all.
    int deepestNesting = 32;
};

struct Result {
    std::vector<CalendarEvent> events;
    // Events read, in the window or not: a series and each of its changed occurrences
    // count one each, an occurrence changed twice in the file once.
    int read = 0;
    // Events left out because they could not be read or expanded.
    int skipped = 0;
    // Why the first of them was left out.
    QString problem;
    // The whole file was refused unread, for nesting deeper than the limits allow.
    bool refused = false;
};

// `steps` is the scan's remaining expansion budget; it is decreased as rules expand.
Result occurrences(const QByteArray& text, Instant from, Instant to, const QString& color, long& steps,
                   const Limits& limits = {});

// "#rrggbb" for the colour texts calendars use ("#rrggbb", Apple's "#rrggbbaa", CSS names);
// empty when the text is no colour.
QString normalizedColor(const QString& text);

} // namespace IcsCalendar
