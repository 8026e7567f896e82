// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QStringList>

class CalendarModel;
class CalendarSource;
class NotchState;

namespace CalendarWiring {

// The launch's part in the calendar: each announcement becomes a meeting peek
// while meeting alerts are on, and the 20-second clock check starts. The
// model's source is started separately, once the notch is on screen.
void wireMeetingPeeks(CalendarModel& calendar, NotchState& state);

// The files and folders of the calendarPaths setting: one per line, blank lines
// skipped, a leading "~/" standing for the home folder.
QStringList listedCalendarPaths(const QString& setting);

// The source reads the files the setting lists now, and whatever it lists after a change.
void followCalendarPaths(NotchState& state, CalendarSource& source);

} // namespace CalendarWiring
