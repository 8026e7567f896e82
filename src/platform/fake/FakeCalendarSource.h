// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/CalendarSource.h"

#include <utility>

// A calendar held in memory, answering at once.
class FakeCalendarSource final : public CalendarSource {
    Q_OBJECT

public:
    using CalendarSource::CalendarSource;

    void start() override { ++m_starts; }
    std::vector<CalendarEvent> events(Instant from, Instant to) override {
        ++m_queries;
        std::vector<CalendarEvent> overlapping;
        for (const CalendarEvent& event : m_events) {
            if (event.end > from && event.start < to)
                overlapping.push_back(event);
        }
        return overlapping;
    }

    // Replaces the calendar's contents and says so, as a store change would.
    void setEvents(std::vector<CalendarEvent> events) {
        m_events = std::move(events);
        emit changed();
    }
    void add(const CalendarEvent& event) {
        m_events.push_back(event);
        emit changed();
    }

    int starts() const { return m_starts; }
    int queries() const { return m_queries; }

private:
    std::vector<CalendarEvent> m_events;
    int m_starts = 0;
    int m_queries = 0;
};
