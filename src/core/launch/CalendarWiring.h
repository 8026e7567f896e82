#pragma once

class CalendarModel;
class NotchState;

namespace CalendarWiring {

// The launch's part in the calendar: each announcement becomes a meeting peek
// while meeting alerts are on, and the 20-second clock check starts. The
// model's source is started separately, once the notch is on screen.
void wireMeetingPeeks(CalendarModel& calendar, NotchState& state);

} // namespace CalendarWiring
