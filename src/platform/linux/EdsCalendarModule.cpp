// SPDX-License-Identifier: GPL-3.0-or-later
// The module the program loads for the calendar server: EdsCalendarSource behind the
// plain ServerCalendar interface.

#include "platform/linux/EdsCalendarSource.h"
#include "platform/linux/ServerCalendar.h"

#include <utility>

namespace {

// The two hooks are moved into lambdas connected to the source's signals; each lambda checks that
// its hook is set before calling it, so empty hooks are allowed.
class EdsServerCalendar final : public ServerCalendar {
public:
    explicit EdsServerCalendar(ServerCalendarHooks hooks) {
        // No receiver object is given, so the connections last as long as m_source, which this
        // object owns.
        QObject::connect(&m_source, &CalendarSource::changed, [changed = std::move(hooks.changed)] {
            if (changed)
                changed();
        });
        QObject::connect(&m_source, &EdsCalendarSource::availabilityChanged,
                         [availability = std::move(hooks.availability)](bool available) {
                             if (availability)
                                 availability(available);
                         });
    }

    void start() override { m_source.start(); }
    std::vector<CalendarEvent> events(Instant from, Instant to) override { return m_source.events(from, to); }
    void query(Instant from, Instant to, QObject* context,
               std::function<void(std::vector<CalendarEvent>)> answer) override {
        m_source.query(from, to, context, std::move(answer));
    }

private:
    EdsCalendarSource m_source;
};

} // namespace

// The object comes from new, and the caller owns it; DesktopCalendarSource keeps it in a
// unique_ptr.
extern "C" Q_DECL_EXPORT ServerCalendar* tobrinMakeServerCalendar(ServerCalendarHooks hooks) {
    return new EdsServerCalendar(std::move(hooks));
}
