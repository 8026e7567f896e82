// SPDX-License-Identifier: GPL-3.0-or-later
#include "CalendarCardViews.h"

#include <QRegularExpression>

namespace CalendarCardViews {

// Removes the seconds field together with a ':' or '.' in front of it, e.g. "HH:mm:ss" becomes
// "HH:mm"; trimming drops any space the removal leaves at either end.
QString hoursAndMinutes(const QTime& time, const QLocale& locale) {
    // Some locales' short format carries seconds (C and POSIX give "HH:mm:ss"):
    // the card shows a time of day, never seconds, in every locale.
    static const QRegularExpression seconds(QStringLiteral("[:.]?s{1,2}"));
    QString format = locale.timeFormat(QLocale::ShortFormat);
    format.remove(seconds);
    return locale.toString(time, format.trimmed());
}

// Authorization is checked first, so a card without access shows the invitation even if events are
// present.
Body body(bool authorized, const std::vector<EventItem>& events) {
    if (!authorized)
        return Body::invitation;
    if (events.empty())
        return Body::nothingLeft;
    return Body::events;
}

QString when(const EventItem& item, const QLocale& locale) {
    const QString day = item.tomorrow ? QStringLiteral("Tomorrow") : QStringLiteral("Today");
    if (item.allDay)
        return day + QStringLiteral(", all day");
    // item.start is taken as seconds since the epoch and shown in local time.
    const QTime start = QDateTime::fromSecsSinceEpoch(static_cast<qint64>(item.start)).time();
    return day + QStringLiteral(", ") + hoursAndMinutes(start, locale);
}

std::vector<Row> rows(const std::vector<EventItem>& events, const QColor& accent, const QLocale& locale) {
    std::vector<Row> result;
    for (const EventItem& item : events) {
        // Keeps the given order of events and stops after shownEvents, so later events are never
        // turned into rows.
        if (result.size() == shownEvents)
            break;
        // A title is one line however it was written.
        result.push_back({item.id, item.title.simplified(), when(item, locale),
                          item.color.isValid() ? item.color : accent});
    }
    return result;
}

Header header(const QDateTime& now, const QLocale& locale) {
    const QDate date = now.date();
    return {QString::number(date.day()), locale.dayName(date.dayOfWeek(), QLocale::LongFormat).toUpper(),
            locale.standaloneMonthName(date.month(), QLocale::LongFormat),
            hoursAndMinutes(now.time(), locale)};
}

// At 10:15:42.250 this gives 60000 − 42250 = 17750; the result is always between 1 and 60000 ms.
int untilNextMinute(const QDateTime& now) {
    const QTime time = now.time();
    return 60'000 - (time.second() * 1000 + time.msec());
}

} // namespace CalendarCardViews
