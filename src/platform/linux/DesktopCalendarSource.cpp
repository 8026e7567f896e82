// SPDX-License-Identifier: GPL-3.0-or-later
#include "DesktopCalendarSource.h"

#include "platform/Module.h"
#include "platform/linux/ServerCalendar.h"

#include <memory>

#include <QTimer>

// The vdir root always comes ahead of the user's paths; setFilePaths keeps that same order, so the
// file source reads ~/.calendars whatever the user lists.
DesktopCalendarSource::DesktopCalendarSource(QString serverModule, QStringList filePaths, QObject* parent)
    : CalendarSource(parent), m_serverModule(std::move(serverModule)),
      m_files(QStringList{IcsCalendarSource::vdirRoot()} + filePaths) {
    // File changes are passed on as this object's own changed signal; server changes reach the
    // same signal through the hook handed over in loadServer.
    connect(&m_files, &CalendarSource::changed, this, &CalendarSource::changed);
}

DesktopCalendarSource::~DesktopCalendarSource() = default;

void DesktopCalendarSource::setFilePaths(QStringList paths) {
    m_files.setFilePaths(QStringList{IcsCalendarSource::vdirRoot()} + paths);
}

void DesktopCalendarSource::start() {
    m_files.start();
    // A cold data server costs about half a second and some ten megabytes while its
    // processes start; the notch draws its first frame before that begins.
    QTimer::singleShot(serverDelayMilliseconds, this, &DesktopCalendarSource::loadServer);
}

void DesktopCalendarSource::loadServer() {
    // An optional that holds a value counts as true even when that value is false, so once any
    // answer is stored, including "not available", the server is never loaded again.
    if (m_server || m_serverAvailable)
        return;
    if (m_serverModule.isEmpty()) {
        serverAnswered(false);
        return;
    }
    // A null symbol means no server reader; serverAnswered(false) then has the file source read
    // Evolution's local files itself.
    const auto make = reinterpret_cast<MakeServerCalendar>(
        moduleSymbol(m_serverModule, makeServerCalendarSymbol,
                     QStringLiteral("the calendar server's reader could not be loaded; reading files only")));
    if (!make) {
        serverAnswered(false);
        return;
    }
    // The hooks capture this; m_server is declared last, so it is destroyed before the members
    // those hooks reach.
    m_server.reset(make({[this] { emit changed(); }, [this](bool available) { serverAnswered(available); }}));
    m_server->start();
}

void DesktopCalendarSource::serverAnswered(bool available) {
    m_serverAvailable = available;
    // Evolution's own files are read only while the server is missing, so the same event never
    // arrives from both halves.
    m_files.setIncludeEvolutionFiles(!available);
    emit serverAvailabilityChanged(available);
}

std::vector<CalendarEvent> DesktopCalendarSource::events(Instant from, Instant to) {
    // Server events come first, then file events; nothing is merged or deduplicated here.
    std::vector<CalendarEvent> all = m_server ? m_server->events(from, to) : std::vector<CalendarEvent>{};
    std::vector<CalendarEvent> fromFiles = m_files.events(from, to);
    all.insert(all.end(), std::make_move_iterator(fromFiles.begin()),
               std::make_move_iterator(fromFiles.end()));
    return all;
}

void DesktopCalendarSource::query(Instant from, Instant to, QObject* context,
                                  std::function<void(std::vector<CalendarEvent>)> answer) {
    if (!m_server) {
        m_files.query(from, to, context, std::move(answer));
        return;
    }
    // Both halves answer on their own time; the answer goes out with the second.
    struct Gathered {
        int pending = 2;
        std::vector<CalendarEvent> events;
        std::function<void(std::vector<CalendarEvent>)> answer;
    };
    auto gathered = std::make_shared<Gathered>();
    gathered->answer = std::move(answer);
    const auto collect = [gathered](std::vector<CalendarEvent> events) {
        gathered->events.insert(gathered->events.end(), std::make_move_iterator(events.begin()),
                                std::make_move_iterator(events.end()));
        // Both queries get a copy of collect that shares one Gathered, so it lives until the later
        // answer; with 3 server events and then 2 file events, pending goes 2, 1, 0 and the answer
        // gets 5 events in arrival order.
        if (--gathered->pending == 0)
            gathered->answer(std::move(gathered->events));
    };
    m_server->query(from, to, context, collect);
    m_files.query(from, to, context, collect);
}

std::vector<CalendarFileCount> DesktopCalendarSource::fileCounts() const {
    return m_files.fileCounts();
}
