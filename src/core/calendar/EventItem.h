// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/Clock.h"

#include <QColor>
#include <QString>

// One row of the upcoming-events list. `id` carries the start time, so every
// occurrence of a repeating event is a row of its own.
struct EventItem {
    QString id;
    QString title;
    Instant start = 0;
    Instant end = 0;
    bool allDay = false;
    // Invalid when the event's calendar has no colour; the card then uses the accent.
    QColor color;
    bool tomorrow = false;

    friend bool operator==(const EventItem&, const EventItem&) = default;
};
