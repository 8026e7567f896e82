// SPDX-License-Identifier: GPL-3.0-or-later
#include "CalendarModel.h"

#include "core/state/NotchState.h"
#include "platform/CalendarSource.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include <QDateTime>
#include <QScopedValueRollback>
#include <QUuid>

namespace {

// The start of the local day that follows the one `now` falls on, plus `days` - 1 more days.
Instant startOfLocalDay(Instant now, int daysAhead) {
    const QDate today = QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(std::floor(now * 1000))).date();
    return static_cast<Instant>(today.addDays(daysAhead).startOfDay().toSecsSinceEpoch());
}

} // namespace

CalendarModel::CalendarModel(CalendarSource& source, NotchState& state, Clock& clock, Scheduler& scheduler,
                             QObject* parent)
    : QObject(parent), m_source(source), m_state(state), m_clock(clock), m_scheduler(scheduler) {}

QString CalendarModel::itemId(const QString& identifier, Instant start) {
    char digits[64];
    const auto result = std::to_chars(digits, digits + sizeof digits, start);
    QString text = QString::fromLatin1(digits, static_cast<int>(result.ptr - digits));
    if (!text.contains(QLatin1Char('.')) && !text.contains(QLatin1Char('e')) && std::isfinite(start))
        text += QStringLiteral(".0");
    const QString prefix =
        identifier.isEmpty() ? QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper() : identifier;
    return prefix + text;
}

void CalendarModel::start() {
    connect(&m_source, &CalendarSource::changed, this, &CalendarModel::refresh, Qt::UniqueConnection);
    connect(&m_state, &NotchState::calendarAccessChanged, this, &CalendarModel::consentChanged,
            Qt::UniqueConnection);
    setAuthorized(m_state.calendarAccess());
    startSource();
    refresh();
}

void CalendarModel::requestAccess() {
    // On this platform the card's button is the whole consent: there is no
    // system prompt to wait for.
    m_state.setCalendarAccess(true);
    consentChanged(true);
}

void CalendarModel::consentChanged(bool given) {
    setAuthorized(given);
    if (!given) {
        // Taken back: nothing more is shown or announced.
        m_events.clear();
        emit eventsChanged();
        return;
    }
    connect(&m_source, &CalendarSource::changed, this, &CalendarModel::refresh, Qt::UniqueConnection);
    startSource();
    refresh();
}

void CalendarModel::setAuthorized(bool authorized) {
    if (authorized == m_authorized)
        return;
    m_authorized = authorized;
    followWatch();
    emit authorizedChanged(authorized);
}

void CalendarModel::startSource() {
    if (!m_authorized || m_sourceStarted)
        return;
    m_sourceStarted = true;
    m_source.start();
}

void CalendarModel::refresh() {
    if (!m_authorized)
        return;
    const Instant now = m_clock.now();
    m_lastRefresh = now;
    const Instant tomorrow = startOfLocalDay(now, 1);
    const Instant windowEnd = startOfLocalDay(now, 2);

    std::vector<CalendarEvent> found = m_source.events(now, windowEnd);
    std::erase_if(found, [now](const CalendarEvent& event) { return event.end <= now; });
    std::stable_sort(found.begin(), found.end(),
                     [](const CalendarEvent& a, const CalendarEvent& b) { return a.start < b.start; });
    if (found.size() > maximumEvents)
        found.resize(maximumEvents);

    std::vector<EventItem> items;
    items.reserve(found.size());
    for (const CalendarEvent& event : found) {
        items.push_back({itemId(event.identifier, event.start),
                         event.title.isEmpty() ? QStringLiteral("Event") : event.title, event.start,
                         event.end, event.allDay, QColor::fromString(event.color), event.start >= tomorrow});
    }
    m_events = std::move(items);
    emit eventsChanged();
    // An event that turns up inside the announcement window (written into a
    // calendar a few minutes ahead) is announced now, not up to a check later.
    if (m_watch.isPending() && !m_checking)
        checkSoon(now);
}

void CalendarModel::watch() {
    m_watching = true;
    followWatch();
}

void CalendarModel::followWatch() {
    // Without access there is nothing to announce, so nothing wakes the program for it.
    if (!m_watching || !m_authorized) {
        m_watch.cancel();
        return;
    }
    if (!m_watch.isPending())
        m_watch = m_scheduler.every(checkInterval, [this] { checkSoon(m_clock.now()); });
}

void CalendarModel::checkSoon(Instant now) {
    if (!m_authorized || m_checking)
        return;
    const QScopedValueRollback checking(m_checking, true);
    if (now - m_lastRefresh > staleAfter)
        refresh();
    // Copied: onSoon may lead to a refresh that replaces the list.
    const std::vector<EventItem> items = m_events;
    for (const EventItem& item : items) {
        if (item.allDay)
            continue;
        const double lead = item.start - now;
        const QString soonKey = item.id + QStringLiteral("soon");
        const QString nowKey = item.id + QStringLiteral("now");
        if (lead > 0 && lead <= soonLead && !m_warned.contains(soonKey)) {
            m_warned.insert(soonKey);
            const long minutes = std::max(1L, std::lround(lead / 60));
            announce(item.title, QStringLiteral("In %1 min").arg(minutes));
            continue;
        }
        if (lead > -nowGrace && lead <= 0 && !m_warned.contains(nowKey)) {
            m_warned.insert(nowKey);
            m_warned.insert(soonKey);
            announce(item.title, QStringLiteral("Now"));
        }
    }
}

void CalendarModel::announce(const QString& title, const QString& text) {
    m_announcements.push_back({title, text});
    if (!m_announcing.isPending())
        announceNext();
}

void CalendarModel::announceNext() {
    if (m_announcements.empty())
        return;
    const auto [title, text] = m_announcements.front();
    m_announcements.pop_front();
    if (onSoon)
        onSoon(title, text);
    // Each announcement has the notch to itself for its time: two meetings that start
    // together are said one after the other, not the second over the first.
    m_announcing = m_scheduler.after(announcementSpacing, [this] { announceNext(); });
}
