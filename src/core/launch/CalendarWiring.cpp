#include "CalendarWiring.h"

#include "core/calendar/CalendarModel.h"
#include "core/state/NotchState.h"

#include <QPointer>

namespace CalendarWiring {

void wireMeetingPeeks(CalendarModel& calendar, NotchState& state) {
    calendar.onSoon = [state = QPointer<NotchState>(&state)](const QString& title, const QString& text) {
        // The setting is read when the announcement comes, not when it was wired.
        if (!state || !state->meetingAlerts())
            return;
        state->showPeek(Peek::meeting(title, text));
    };
    calendar.watch();
}

} // namespace CalendarWiring
