// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "LocalTime.h"
#include "platform/CalendarSource.h"

#include <algorithm>
#include <ostream>
#include <tuple>
#include <vector>

#include <QByteArray>
#include <QString>

// One calendar with the cases every reader must get right, and what it holds for
// Tuesday 10 and Wednesday 11 March 2026 in Europe/Berlin (UTC+1; New York is
// already on summer time, UTC-4, from 8 March).
namespace CalendarCases {

// Local midnight at the start of Tuesday 10 March; with windowEnd at midnight on Thursday 12 March
// the window spans exactly the two days that expected() covers.
inline Instant windowStart() {
    return localTime(2026, 3, 10);
}
inline Instant windowEnd() {
    return localTime(2026, 3, 12);
}

// Built once on the first call and kept for the process; each VEVENT tests one reading rule, and
// the lines end in CRLF as iCalendar requires.
inline const QByteArray& calendarText() {
    static const QByteArray text =
        QByteArrayLiteral("BEGIN:VCALENDAR\r\n"
                          "VERSION:2.0\r\n"
                          "PRODID:-//Tobrin tests//EN\r\n"
                          "BEGIN:VTIMEZONE\r\n"
                          "TZID:America/New_York\r\n"
                          "BEGIN:DAYLIGHT\r\n"
                          "TZOFFSETFROM:-0500\r\n"
                          "TZOFFSETTO:-0400\r\n"
                          "TZNAME:EDT\r\n"
                          "DTSTART:19700308T020000\r\n"
                          "RRULE:FREQ=YEARLY;BYMONTH=3;BYDAY=2SU\r\n"
                          "END:DAYLIGHT\r\n"
                          "BEGIN:STANDARD\r\n"
                          "TZOFFSETFROM:-0400\r\n"
                          "TZOFFSETTO:-0500\r\n"
                          "TZNAME:EST\r\n"
                          "DTSTART:19701101T020000\r\n"
                          "RRULE:FREQ=YEARLY;BYMONTH=11;BYDAY=1SU\r\n"
                          "END:STANDARD\r\n"
                          "END:VTIMEZONE\r\n"
                          // Weekly on Tuesdays, Berlin time.
                          "BEGIN:VEVENT\r\n"
                          "UID:weekly-sync\r\n"
                          "DTSTAMP:20260101T000000Z\r\n"
                          "DTSTART;TZID=Europe/Berlin:20260217T100000\r\n"
                          "DTEND;TZID=Europe/Berlin:20260217T110000\r\n"
                          "RRULE:FREQ=WEEKLY;BYDAY=TU\r\n"
                          "SUMMARY:Weekly sync\r\n"
                          "END:VEVENT\r\n"
                          // Daily in floating time, one day taken out.
                          "BEGIN:VEVENT\r\n"
                          "UID:standup\r\n"
                          "DTSTAMP:20260101T000000Z\r\n"
                          "DTSTART:20260301T090000\r\n"
                          "DTEND:20260301T091500\r\n"
                          "RRULE:FREQ=DAILY\r\n"
                          "EXDATE:20260311T090000\r\n"
                          "SUMMARY:Standup\r\n"
                          "END:VEVENT\r\n"
                          // Three days in UTC; the third occurrence moved by two hours.
                          "BEGIN:VEVENT\r\n"
                          "UID:review\r\n"
                          "DTSTAMP:20260101T000000Z\r\n"
                          "DTSTART:20260309T140000Z\r\n"
                          "DTEND:20260309T150000Z\r\n"
                          "RRULE:FREQ=DAILY;COUNT=3\r\n"
                          "SUMMARY:Review\r\n"
                          "END:VEVENT\r\n"
                          "BEGIN:VEVENT\r\n"
                          "UID:review\r\n"
                          "DTSTAMP:20260101T000000Z\r\n"
                          "RECURRENCE-ID:20260311T140000Z\r\n"
                          "DTSTART:20260311T160000Z\r\n"
                          "DTEND:20260311T170000Z\r\n"
                          "SUMMARY:Review (moved)\r\n"
                          "END:VEVENT\r\n"
                          // All day on Wednesday.
                          "BEGIN:VEVENT\r\n"
                          "UID:holiday\r\n"
                          "DTSTAMP:20260101T000000Z\r\n"
                          "DTSTART;VALUE=DATE:20260311\r\n"
                          "DTEND;VALUE=DATE:20260312\r\n"
                          "SUMMARY:Holiday\r\n"
                          "END:VEVENT\r\n"
                          // Another zone, from the file's own VTIMEZONE.
                          "BEGIN:VEVENT\r\n"
                          "UID:new-york\r\n"
                          "DTSTAMP:20260101T000000Z\r\n"
                          "DTSTART;TZID=America/New_York:20260310T090000\r\n"
                          "DTEND;TZID=America/New_York:20260310T100000\r\n"
                          "SUMMARY:New York call\r\n"
                          "END:VEVENT\r\n"
                          // Another zone known only by name.
                          "BEGIN:VEVENT\r\n"
                          "UID:tokyo\r\n"
                          "DTSTAMP:20260101T000000Z\r\n"
                          "DTSTART;TZID=Asia/Tokyo:20260311T180000\r\n"
                          "DTEND;TZID=Asia/Tokyo:20260311T190000\r\n"
                          "SUMMARY:Tokyo call\r\n"
                          "END:VEVENT\r\n"
                          // An extra date on top of the first.
                          "BEGIN:VEVENT\r\n"
                          "UID:dentist\r\n"
                          "DTSTAMP:20260101T000000Z\r\n"
                          "DTSTART:20260301T080000Z\r\n"
                          "DTEND:20260301T083000Z\r\n"
                          "RDATE:20260311T080000Z\r\n"
                          "SUMMARY:Dentist\r\n"
                          "END:VEVENT\r\n"
                          // Outside the window.
                          "BEGIN:VEVENT\r\n"
                          "UID:next-week\r\n"
                          "DTSTAMP:20260101T000000Z\r\n"
                          "DTSTART:20260317T100000Z\r\n"
                          "DTEND:20260317T110000Z\r\n"
                          "SUMMARY:Next week\r\n"
                          "END:VEVENT\r\n"
                          "END:VCALENDAR\r\n");
    return text;
}

// Holds only the part of an event that readers are compared on, leaving out the id, colour and
// calendar. Equality checks all four fields, while ordering uses only the start and then the
// title, so events sharing a start still sort the same way every run.
struct Seen {
    QString title;
    Instant start;
    Instant end;
    bool allDay;

    friend bool operator==(const Seen&, const Seen&) = default;
    friend bool operator<(const Seen& a, const Seen& b) {
        return std::tie(a.start, a.title) < std::tie(b.start, b.title);
    }
    // Google Test calls PrintTo to show a Seen in failure messages; each second count becomes a
    // local ISO date-time, and the cast drops any fraction of a second.
    friend void PrintTo(const Seen& seen, std::ostream* out) {
        *out << seen.title.toStdString() << " "
             << QDateTime::fromSecsSinceEpoch(static_cast<qint64>(seen.start))
                    .toString(Qt::ISODate)
                    .toStdString()
             << " to "
             << QDateTime::fromSecsSinceEpoch(static_cast<qint64>(seen.end))
                    .toString(Qt::ISODate)
                    .toStdString()
             << (seen.allDay ? " all day" : "");
    }
};

// Times are Berlin local, UTC+1: the review at 14:00Z shows at 15:00, the New York call at 09:00
// EDT (13:00Z) at 14:00, the Tokyo call at 18:00 JST (09:00Z) at 10:00, and the dentist's extra
// date at 08:00Z at 09:00.
inline std::vector<Seen> expected() {
    // The standup appears once, since its Wednesday date is excluded; the review's Monday falls
    // before the window and its Wednesday is replaced by the moved one at 16:00Z, shown at 17:00;
    // next week's event and the dentist's first date lie outside.
    std::vector<Seen> list{
        {"Standup", localTime(2026, 3, 10, 9), localTime(2026, 3, 10, 9, 15), false},
        {"Weekly sync", localTime(2026, 3, 10, 10), localTime(2026, 3, 10, 11), false},
        {"New York call", localTime(2026, 3, 10, 14), localTime(2026, 3, 10, 15), false},
        {"Review", localTime(2026, 3, 10, 15), localTime(2026, 3, 10, 16), false},
        {"Holiday", localTime(2026, 3, 11), localTime(2026, 3, 12), true},
        {"Dentist", localTime(2026, 3, 11, 9), localTime(2026, 3, 11, 9, 30), false},
        {"Tokyo call", localTime(2026, 3, 11, 10), localTime(2026, 3, 11, 11), false},
        {"Review (moved)", localTime(2026, 3, 11, 17), localTime(2026, 3, 11, 18), false},
    };
    // Sorted by Seen's order, so the list compares equal to seen()'s output whatever order a
    // reader returns its events in.
    std::sort(list.begin(), list.end());
    return list;
}

// Reduces real events to Seen and sorts them the same way; duplicates are kept, so an event
// reported twice makes the comparison fail.
inline std::vector<Seen> seen(const std::vector<CalendarEvent>& events) {
    std::vector<Seen> list;
    for (const CalendarEvent& event : events)
        list.push_back({event.title, event.start, event.end, event.allDay});
    std::sort(list.begin(), list.end());
    return list;
}

} // namespace CalendarCases
