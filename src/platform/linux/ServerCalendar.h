// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/CalendarSource.h"

#include <functional>
#include <vector>

class QObject;

// The calendar server's reader as the program sees it. It lives in a module of its own,
// loaded when the user has given calendar access, so the data server's client libraries
// (some thirty of them, mail library included) are not in memory before that. The
// boundary is a plain interface with callbacks rather than a QObject, since the module
// carries its own copy of the Qt objects it is built from.
class ServerCalendar {
public:
    virtual ~ServerCalendar() = default;
    virtual void start() = 0;
    virtual std::vector<CalendarEvent> events(Instant from, Instant to) = 0;
    virtual void query(Instant from, Instant to, QObject* context,
                       std::function<void(std::vector<CalendarEvent>)> answer) = 0;
};

struct ServerCalendarHooks {
    // The server's calendars changed: events() may answer differently now.
    std::function<void()> changed;
    // Once the registry answered: true when the server holds calendars, false when it
    // is not there (or cannot be used).
    std::function<void(bool available)> availability;
};

// The one symbol the module exports.
using MakeServerCalendar = ServerCalendar* (*)(ServerCalendarHooks hooks);
inline constexpr char makeServerCalendarSymbol[] = "tobrinMakeServerCalendar";
