// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/calendar/EventItem.h"
#include "platform/Clock.h"
#include "platform/Scheduler.h"

#include <deque>
#include <functional>
#include <set>
#include <vector>

#include <QObject>
#include <QString>

class CalendarSource;
class NotchState;

// What is still ahead today and tomorrow, at most four events, and the
// announcement of a meeting shortly before and when it starts. Nothing is read
// from the calendars until the user has agreed once; the consent is a setting
// of the notch state, so it is remembered and can be taken back.
class CalendarModel final : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool authorized READ authorized NOTIFY authorizedChanged)

public:
    static constexpr int maximumEvents = 4;
    static constexpr double checkInterval = 20;
    static constexpr double staleAfter = 300;
    static constexpr double soonLead = 310;
    static constexpr double nowGrace = 60;

    CalendarModel(CalendarSource& source, NotchState& state, Clock& clock, Scheduler& scheduler,
                  QObject* parent = nullptr);

    bool authorized() const { return m_authorized; }
    const std::vector<EventItem>& events() const { return m_events; }
    Instant lastRefresh() const { return m_lastRefresh; }

    void start();
    // The user agreed to show their calendar: remembered, then read at once.
    void requestAccess();
    void refresh();
    // The repeating clock check, every 20 seconds for the life of the model while the
    // user has given access to the calendar.
    void watch();
    void checkSoon(Instant now);

    // The row id: the event's identifier and its start in seconds since 1970, as
    // the shortest text that reads back to the same number, with a fractional part.
    static QString itemId(const QString& identifier, Instant start);

    std::function<void(const QString& title, const QString& text)> onSoon;
    // The time one announcement is shown for; the next waits that long.
    double announcementSpacing = 8;

signals:
    void authorizedChanged(bool authorized);
    // Sent on every rebuild, even when the list is the same.
    void eventsChanged();

private:
    void setAuthorized(bool authorized);
    void followWatch();
    void consentChanged(bool given);
    void startSource();
    void announce(const QString& title, const QString& text);
    void announceNext();

    CalendarSource& m_source;
    NotchState& m_state;
    Clock& m_clock;
    Scheduler& m_scheduler;
    bool m_authorized = false;
    bool m_sourceStarted = false;
    std::vector<EventItem> m_events;
    std::set<QString> m_warned;
    // The distant past: the first clock check always finds the list stale.
    Instant m_lastRefresh = -1e12;
    bool m_watching = false;
    TaskHandle m_watch;
    std::deque<std::pair<QString, QString>> m_announcements;
    TaskHandle m_announcing;
    bool m_checking = false;
};
