// SPDX-License-Identifier: GPL-3.0-or-later
#include "CalendarEvents.h"

#include <algorithm>
#include <cmath>
#include <tuple>

#include <QDateTime>
#include <QRegularExpression>
#include <QTimeZone>

namespace CalendarEvents {

namespace {

// Fractional seconds are floored, and the result is in local time.
QDateTime localAt(Instant instant) {
    return QDateTime::fromSecsSinceEpoch(static_cast<qint64>(std::floor(instant)));
}

Instant instantOf(const QDateTime& time) {
    return static_cast<Instant>(time.toSecsSinceEpoch());
}

// ISO 8601 with the local offset ("2030-01-14T10:00:00+01:00"), as scripts parse it.
QString isoText(Instant instant) {
    // Converting to a fixed offset makes ISODate write a numeric offset such as "+01:00" instead
    // of leaving out the zone.
    return localAt(instant).toOffsetFromUtc(localAt(instant).offsetFromUtc()).toString(Qt::ISODate);
}

} // namespace

std::pair<Instant, Instant> cardWindow(Instant now) {
    // The window runs from now to local midnight at the start of the day after tomorrow.
    return {now, instantOf(localAt(now).date().addDays(2).startOfDay())};
}

// Accepts "now", "today", "tomorrow", "@" with epoch seconds, a bare date, or a date and time with
// an optional offset; anything else gives nothing.
std::optional<Instant> parseMoment(const QString& written, Instant now) {
    const QString text = written.trimmed();
    const QDate today = localAt(now).date();
    if (text == QLatin1String("now"))
        return now;
    if (text == QLatin1String("today"))
        return instantOf(today.startOfDay());
    if (text == QLatin1String("tomorrow"))
        return instantOf(today.addDays(1).startOfDay());
    static const QRegularExpression epoch(QStringLiteral("^@(-?\\d{1,12})$"));
    // For example "@-60" is 60 seconds before 1970; the capture holds at most 12 digits, so
    // toLongLong cannot overflow.
    if (const QRegularExpressionMatch match = epoch.match(text); match.hasMatch())
        return static_cast<Instant>(match.captured(1).toLongLong());
    static const QRegularExpression date(QStringLiteral("^\\d{4}-\\d{2}-\\d{2}$"));
    if (date.match(text).hasMatch()) {
        // The pattern checks only the shape, so "2030-02-30" matches but gives an invalid QDate
        // and is refused.
        const QDate day = QDate::fromString(text, Qt::ISODate);
        if (!day.isValid())
            return std::nullopt;
        return instantOf(day.startOfDay());
    }
    static const QRegularExpression dateTime(
        QStringLiteral("^\\d{4}-\\d{2}-\\d{2}[T ]\\d{2}:\\d{2}(:\\d{2})?(Z|[+-]\\d{2}:?\\d{2})?$"));
    if (!dateTime.match(text).hasMatch())
        return std::nullopt;
    QString iso = text;
    // The space form "2030-01-14 10:00" is rewritten with 'T' so that ISODate parsing accepts it;
    // text with no offset is read as local time.
    iso[10] = QLatin1Char('T');
    const QDateTime parsed = QDateTime::fromString(iso, Qt::ISODate);
    if (!parsed.isValid())
        return std::nullopt;
    return instantOf(parsed);
}

QString windowProblem(Instant from, Instant to) {
    // NaN or an infinity in either bound is treated as a missing bound.
    if (!std::isfinite(from) || !std::isfinite(to))
        return QStringLiteral("the window needs a start and an end");
    if (to <= from)
        return QStringLiteral("the window ends before it starts");
    if (to - from > longestWindow)
        return QStringLiteral("the window is longer than a year");
    return {};
}

QList<QVariantMap> records(std::vector<CalendarEvent> events) {
    // Sorted by start and then by title; events equal in both keep their input order.
    std::stable_sort(events.begin(), events.end(), [](const CalendarEvent& a, const CalendarEvent& b) {
        return std::tie(a.start, a.title) < std::tie(b.start, b.title);
    });
    QList<QVariantMap> list;
    for (const CalendarEvent& event : events) {
        list.append({
            {QStringLiteral("title"), event.title.isEmpty() ? QStringLiteral("Event") : event.title},
            {QStringLiteral("start"), static_cast<qint64>(std::floor(event.start))},
            {QStringLiteral("end"), static_cast<qint64>(std::floor(event.end))},
            {QStringLiteral("startText"), isoText(event.start)},
            {QStringLiteral("endText"), isoText(event.end)},
            {QStringLiteral("allDay"), event.allDay},
            {QStringLiteral("calendar"), event.calendar},
            {QStringLiteral("color"), event.color},
            {QStringLiteral("source"), event.file.isEmpty() ? QStringLiteral("eds") : QStringLiteral("file")},
            {QStringLiteral("file"), event.file},
        });
    }
    return list;
}

QStringList lines(const QList<QVariantMap>& records) {
    QStringList list;
    for (const QVariantMap& record : records) {
        const QDateTime start = localAt(record.value(QStringLiteral("start")).toDouble());
        const QDateTime end = localAt(record.value(QStringLiteral("end")).toDouble());
        // Each line reads as day, date and month, then either ", all day" or the start time with
        // an optional end, two spaces, the title, and the calendar in parentheses when it has one.
        QString when = start.toString(QStringLiteral("ddd d MMM"));
        if (record.value(QStringLiteral("allDay")).toBool()) {
            when += QStringLiteral(", all day");
        } else {
            when += QLatin1Char(' ') + start.toString(QStringLiteral("HH:mm"));
            // The end time appears only when it is later than the start, so an event with no
            // length shows its start alone.
            if (end > start)
                when += QStringLiteral("–") + end.toString(QStringLiteral("HH:mm"));
        }
        QString line = when + QStringLiteral("  ") + record.value(QStringLiteral("title")).toString();
        const QString calendar = record.value(QStringLiteral("calendar")).toString();
        if (!calendar.isEmpty())
            line += QStringLiteral("  (%1)").arg(calendar);
        list << line;
    }
    return list;
}

} // namespace CalendarEvents
