#include "IcsCalendarSource.h"

#include "platform/Log.h"
#include "platform/linux/IcsCalendar.h"

#include <memory>

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QtConcurrent/QtConcurrentRun>

struct IcsCalendarSource::Scan {
    struct Problem {
        // Path, size and time of the file, so the same broken file is reported once.
        QString key;
        QString text;
    };
    std::vector<CalendarEvent> events;
    std::vector<Problem> problems;
    QStringList files;
    QStringList folders;
};

namespace {

QString colorFileIn(const QString& folder) {
    QFile file(folder + QStringLiteral("/color"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return IcsCalendar::normalizedColor(QString::fromUtf8(file.read(64)));
}

void readFile(const QString& path, const QString& color, Instant from, Instant to, long& steps,
              IcsCalendarSource::Scan& scan) {
    const QFileInfo info(path);
    const QString key = path + QLatin1Char(' ') + QString::number(info.size()) + QLatin1Char(' ') +
                        QString::number(info.lastModified().toMSecsSinceEpoch());
    if (info.size() > IcsCalendarSource::largestFile) {
        scan.problems.push_back({key, QStringLiteral("calendar file %1 is too large to read").arg(path)});
        return;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return;
    IcsCalendar::Result result = IcsCalendar::occurrences(file.readAll(), from, to, color, steps);
    if (result.refused) {
        scan.problems.push_back(
            {key, QStringLiteral("calendar file %1 cannot be read: %2").arg(path, result.problem)});
        return;
    }
    for (CalendarEvent& event : result.events)
        scan.events.push_back(std::move(event));
    if (result.skipped > 0) {
        scan.problems.push_back(
            {key, QStringLiteral("calendar file %1: left out %2 event(s) that cannot be read (%3)")
                      .arg(path)
                      .arg(result.skipped)
                      .arg(result.problem)});
    }
}

// A named folder is either one calendar of .ics files or, like ~/.calendars, a folder of
// such calendars; both are read, one level deep.
IcsCalendarSource::Scan* scanAll(const QStringList& paths, Instant from, Instant to) {
    auto scan = std::make_unique<IcsCalendarSource::Scan>();
    long steps = IcsCalendar::Limits{}.stepsPerScan;
    for (const QString& path : paths) {
        const QFileInfo info(path);
        if (info.isFile()) {
            scan->files << info.absoluteFilePath();
            readFile(info.absoluteFilePath(), colorFileIn(info.absolutePath()), from, to, steps, *scan);
            continue;
        }
        if (!info.isDir())
            continue;
        QStringList folders{info.absoluteFilePath()};
        const QDir root(info.absoluteFilePath());
        for (const QFileInfo& child : root.entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name))
            folders << child.absoluteFilePath();
        for (const QString& folder : folders) {
            scan->folders << folder;
            const QString color = colorFileIn(folder);
            const QDir calendar(folder);
            for (const QFileInfo& item :
                 calendar.entryInfoList({QStringLiteral("*.ics")}, QDir::Files | QDir::Readable, QDir::Name))
                readFile(item.absoluteFilePath(), color, from, to, steps, *scan);
        }
    }
    return scan.release();
}

} // namespace

IcsCalendarSource::IcsCalendarSource(QStringList paths, QObject* parent)
    : CalendarSource(parent), m_paths(std::move(paths)) {
    m_settle.setSingleShot(true);
    m_settle.setInterval(settleMilliseconds);
    connect(&m_settle, &QTimer::timeout, this, &IcsCalendarSource::scan);
    connect(&m_watcher, &QFileSystemWatcher::fileChanged, this, &IcsCalendarSource::scheduleScan);
    connect(&m_watcher, &QFileSystemWatcher::directoryChanged, this, &IcsCalendarSource::scheduleScan);
    connect(&m_running, &QFutureWatcher<Scan*>::finished, this, &IcsCalendarSource::scanned);
}

IcsCalendarSource::~IcsCalendarSource() {
    // The worker holds nothing of ours; its result is freed here if it still comes.
    if (m_running.isRunning()) {
        QFuture<Scan*> pending = m_running.future();
        m_running.disconnect(this);
        pending.waitForFinished();
        delete pending.result();
    }
}

QString IcsCalendarSource::vdirRoot() {
    return QDir::homePath() + QStringLiteral("/.calendars");
}

QString IcsCalendarSource::evolutionRoot() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
           QStringLiteral("/evolution/calendar");
}

void IcsCalendarSource::setPaths(QStringList paths) {
    if (paths == m_paths)
        return;
    m_paths = std::move(paths);
    scheduleScan();
}

void IcsCalendarSource::setIncludeEvolutionFiles(bool include) {
    if (include == m_includeEvolution)
        return;
    m_includeEvolution = include;
    scheduleScan();
}

void IcsCalendarSource::start() {
    if (m_started)
        return;
    m_started = true;
    scan();
}

std::vector<CalendarEvent> IcsCalendarSource::events(Instant from, Instant to) {
    if (m_started && (from < m_windowFrom || to > m_windowTo)) {
        m_windowFrom = from - windowBefore;
        m_windowTo = to + windowAfter;
        scan();
    }
    std::vector<CalendarEvent> overlapping;
    for (const CalendarEvent& event : m_events) {
        if (event.start < to && (event.end > from || event.start >= from))
            overlapping.push_back(event);
    }
    return overlapping;
}

bool IcsCalendarSource::isBusy() const {
    return m_settle.isActive() || m_running.isRunning() || m_again;
}

void IcsCalendarSource::scheduleScan() {
    if (m_started)
        m_settle.start();
}

void IcsCalendarSource::scan() {
    if (m_running.isRunning()) {
        m_again = true;
        return;
    }
    m_again = false;
    if (m_windowTo <= m_windowFrom) {
        const Instant now = static_cast<Instant>(QDateTime::currentSecsSinceEpoch());
        m_windowFrom = now - windowBefore;
        m_windowTo = now + windowAfter;
    }
    QStringList paths = m_paths;
    if (m_includeEvolution)
        paths << evolutionRoot();
    m_running.setFuture(QtConcurrent::run(scanAll, paths, m_windowFrom, m_windowTo));
}

void IcsCalendarSource::scanned() {
    const std::unique_ptr<Scan> result(m_running.result());
    if (m_again) {
        scan();
        return;
    }
    for (const Scan::Problem& problem : result->problems) {
        if (m_reported.contains(problem.key))
            continue;
        m_reported.insert(problem.key);
        systemLog(problem.text);
    }
    watch(result->files, result->folders);
    m_events = std::move(result->events);
    emit changed();
}

void IcsCalendarSource::watch(const QStringList& files, const QStringList& folders) {
    // Named files are watched themselves (an editor saves them in place); folders
    // report files that come, go or are replaced.
    QStringList wanted = files + folders;
    for (const QString& path : m_paths) {
        if (QFileInfo(path).isDir())
            wanted << QFileInfo(path).absoluteFilePath();
    }
    const QStringList watched = m_watcher.files() + m_watcher.directories();
    QStringList gone;
    for (const QString& path : watched) {
        if (!wanted.contains(path))
            gone << path;
    }
    if (!gone.isEmpty())
        m_watcher.removePaths(gone);
    QStringList added;
    for (const QString& path : wanted) {
        if (!watched.contains(path))
            added << path;
    }
    if (!added.isEmpty())
        m_watcher.addPaths(added);
}
