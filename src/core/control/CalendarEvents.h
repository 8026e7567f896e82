// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/CalendarSource.h"

#include <optional>
#include <utility>
#include <vector>

#include <QList>
#include <QString>
#include <QVariantMap>

// The calendar events scripts and status bars ask for: which window a request
// means, and each occurrence as the record the control interface answers with.
namespace CalendarEvents {

// A window longer than this is refused: it would cost a long expansion for no use a panel has.
inline constexpr double longestWindow = 366 * 86400.0;

// The calendar card's window: from now to the end of tomorrow, local time.
std::pair<Instant, Instant> cardWindow(Instant now);

// A moment as a person or a script writes it on a command line: "now", "today",
// "tomorrow", a date ("2030-01-14", local midnight), a date and time
// ("2030-01-14T09:00", local unless it carries "Z" or an offset), or seconds since
// 1970 after an "@". Empty when the text is none of these.
std::optional<Instant> parseMoment(const QString& text, Instant now);

// Why a window cannot be answered, as one sentence; empty when it can.
QString windowProblem(Instant from, Instant to);

// The occurrences sorted by start, then title, each as a record with title, start and
// end (seconds since 1970 and ISO 8601 text with the local UTC offset), allDay,
// calendar, color, source ("eds" or "file") and file.
QList<QVariantMap> records(std::vector<CalendarEvent> events);

// The records as lines for people: "Mon 14 Jan 09:00–10:00  Standup  (Work)".
QStringList lines(const QList<QVariantMap>& records);

} // namespace CalendarEvents
