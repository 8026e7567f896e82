// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/CalendarSource.h"

// No calendars to read (tests that do not need them): always empty.
class NullCalendarSource final : public CalendarSource {
    Q_OBJECT

public:
    using CalendarSource::CalendarSource;

    void start() override {}
    std::vector<CalendarEvent> events(Instant, Instant) override { return {}; }
};
