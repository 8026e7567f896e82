// SPDX-License-Identifier: GPL-3.0-or-later
#include "CalendarWiring.h"

#include "core/calendar/CalendarModel.h"
#include "core/state/NotchState.h"
#include "platform/CalendarSource.h"

#include <QDir>
#include <QPointer>

namespace CalendarWiring {

// The QPointer makes an announcement that comes after the state is gone do nothing.
void wireMeetingPeeks(CalendarModel& calendar, NotchState& state) {
    calendar.onSoon = [state = QPointer<NotchState>(&state)](const QString& title, const QString& text) {
        // The setting is read when the announcement comes, not when it was wired.
        if (!state || !state->meetingAlerts())
            return;
        state->showPeek(Peek::meeting(title, text));
    };
    // The spacing between announcements is the meeting peek's seconds from the peek table.
    calendar.announcementSpacing = std::get<Peek::Row<Peek::Meeting>>(Peek::table).seconds;
    calendar.watch();
}

// For example, "  ~/work.ics \n\n /srv/cal" gives the home path plus "/work.ics", then "/srv/cal".
// mid(1) keeps the slash, and lines of only spaces are skipped once trimmed.
QStringList listedCalendarPaths(const QString& setting) {
    QStringList paths;
    for (const QString& line : setting.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        const QString path = line.trimmed();
        if (path.isEmpty())
            continue;
        paths << (path.startsWith(QLatin1String("~/")) ? QDir::homePath() + path.mid(1) : path);
    }
    return paths;
}

void followCalendarPaths(NotchState& state, CalendarSource& source) {
    source.setFilePaths(listedCalendarPaths(state.calendarPaths()));
    // Using source as the context ends the connection when the source is destroyed, so the
    // captured reference is never used after that.
    QObject::connect(&state, &NotchState::calendarPathsChanged, &source, [&source](const QString& setting) {
        source.setFilePaths(listedCalendarPaths(setting));
    });
}

} // namespace CalendarWiring
