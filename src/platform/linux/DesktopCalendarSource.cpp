#include "DesktopCalendarSource.h"

#include <QTimer>

DesktopCalendarSource::DesktopCalendarSource(QStringList filePaths, QObject* parent)
    : CalendarSource(parent), m_files(std::move(filePaths)) {
    connect(&m_server, &CalendarSource::changed, this, &CalendarSource::changed);
    connect(&m_files, &CalendarSource::changed, this, &CalendarSource::changed);
    connect(&m_server, &EdsCalendarSource::availabilityChanged, this,
            [this](bool available) { m_files.setIncludeEvolutionFiles(!available); });
}

void DesktopCalendarSource::setFilePaths(QStringList paths) {
    m_files.setPaths(std::move(paths));
}

void DesktopCalendarSource::start() {
    m_files.start();
    // A cold data server costs about half a second and some ten megabytes while its
    // processes start; the notch draws its first frame before that begins.
    QTimer::singleShot(serverDelayMilliseconds, &m_server, &EdsCalendarSource::start);
}

std::vector<CalendarEvent> DesktopCalendarSource::events(Instant from, Instant to) {
    std::vector<CalendarEvent> all = m_server.events(from, to);
    std::vector<CalendarEvent> fromFiles = m_files.events(from, to);
    all.insert(all.end(), std::make_move_iterator(fromFiles.begin()),
               std::make_move_iterator(fromFiles.end()));
    return all;
}
