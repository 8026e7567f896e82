// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/CalendarSource.h"

#include <memory>

// The calendars of Evolution Data Server, GNOME's calendar store (which also
// holds the online accounts GNOME syncs): every enabled calendar of its
// registry, occurrences expanded by the server for a window of a few days, and
// a live view per calendar that reports changes. Everything is asynchronous in
// the main thread's GLib main context, which Qt's event loop runs.
class EdsCalendarSource final : public CalendarSource {
    Q_OBJECT

public:
    enum class State { idle, connecting, ready, unavailable };

    static constexpr double windowBefore = 86400;
    static constexpr double windowAfter = 4 * 86400;

    explicit EdsCalendarSource(QObject* parent = nullptr);
    ~EdsCalendarSource() override;

    // The data server's callbacks arrive only when Qt runs GLib's main loop.
    static bool eventLoopIsGlib();

    void start() override;
    std::vector<CalendarEvent> events(Instant from, Instant to) override;
    // Asks the server for the window's occurrences, beside the window kept for the card.
    void query(Instant from, Instant to, QObject* context,
               std::function<void(std::vector<CalendarEvent>)> answer) override;

    State state() const;
    // Calendars connected so far; for tests.
    int calendarCount() const;
    // True while a calendar is connecting or its occurrences are being fetched.
    bool isBusy() const;

    struct Private;

signals:
    // Sent once the registry answered: true when the server holds calendars,
    // false when it is not there (or cannot be used), so files take its place.
    void availabilityChanged(bool available);

private:
    std::shared_ptr<Private> d;
};
