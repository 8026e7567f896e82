// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/calendar/EventItem.h"

#include <vector>

#include <QColor>
#include <QDateTime>
#include <QLocale>
#include <QString>

// What the calendar card shows, decided apart from the drawing.
namespace CalendarCardViews {

inline constexpr int shownEvents = 3;

enum class Body { invitation, nothingLeft, events };

Body body(bool authorized, const std::vector<EventItem>& events);

// The second line of an event row: "Today, 14:05", "Tomorrow, all day".
QString when(const EventItem& item, const QLocale& locale = QLocale());
// The locale's short time of day, always without seconds.
QString hoursAndMinutes(const QTime& time, const QLocale& locale = QLocale());

struct Row {
    QString id;
    QString title;
    QString when;
    QColor color;

    friend bool operator==(const Row&, const Row&) = default;
};
// The rows under the header: the first three events; a calendar without a colour takes the accent.
std::vector<Row> rows(const std::vector<EventItem>& events, const QColor& accent,
                      const QLocale& locale = QLocale());

struct Header {
    QString day;
    QString weekday;
    QString month;
    QString time;
};
Header header(const QDateTime& now, const QLocale& locale = QLocale());

// Milliseconds from `now` to the start of the next minute, when the header changes.
int untilNextMinute(const QDateTime& now);

inline const QString invitationText = QStringLiteral("See what's next on your calendar.");
inline const QString accessButton = QStringLiteral("Show my calendar");
inline const QString nothingLeftText = QStringLiteral("Nothing else today or tomorrow.");

} // namespace CalendarCardViews
