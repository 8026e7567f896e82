// SPDX-License-Identifier: GPL-3.0-or-later
#include "IcsCalendarSource.h"

#include "platform/Log.h"
#include "platform/linux/IcsCalendar.h"

#include <memory>

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QStandardPaths>
#include <QtConcurrent/QtConcurrentRun>

// Everything one background reading produces, built on a worker thread by scanAll and handed back
// through a shared_ptr; scanned() logs its problems, passes files and folders to watch(), and
// takes over events and counts.
struct IcsCalendarSource::Scan {
    struct Problem {
        // Path, size and time of the file, so the same broken file is reported once.
        QString key;
        // The line written to the system log.
        QString text;
    };
    std::vector<CalendarEvent> events;
    std::vector<CalendarFileCount> counts;
    std::vector<Problem> problems;
    // Absolute paths of the files named directly and of every folder whose .ics files were listed;
    // these are what watch() keeps watched after the reading.
    QStringList files;
    QStringList folders;
};

namespace {

// vdirsyncer keeps a calendar's name in a `displayname` file beside its events.
QString nameOfFolder(const QString& folder) {
    QFile file(folder + QStringLiteral("/displayname"));
    if (file.open(QIODevice::ReadOnly)) {
        // At most 256 bytes are read, and a name that is blank after trimming falls back to the
        // folder's own last path component.
        const QString name = QString::fromUtf8(file.read(256)).trimmed();
        if (!name.isEmpty())
            return name;
    }
    return QFileInfo(folder).fileName();
}

QString colorFileIn(const QString& folder) {
    QFile file(folder + QStringLiteral("/color"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // At most 64 bytes are read; a missing file or a text normalizedColor does not accept gives an
    // empty colour.
    return IcsCalendar::normalizedColor(QString::fromUtf8(file.read(64)));
}

// `name` is the calendar's name when the file does not give one itself.
void readFile(const QString& path, const QString& color, const QString& name, Instant from, Instant to,
              long& steps, IcsCalendarSource::Scan& scan) {
    const QFileInfo info(path);
    // Because size and modification time are part of the key, a broken file that is edited gets a
    // new key and its problem is logged again.
    const QString key = path + QLatin1Char(' ') + QString::number(info.size()) + QLatin1Char(' ') +
                        QString::number(info.lastModified().toMSecsSinceEpoch());
    // An oversized file is reported but never opened, so it gets no entry in counts.
    if (info.size() > IcsCalendarSource::largestFile) {
        scan.problems.push_back({key, QStringLiteral("calendar file %1 is too large to read").arg(path)});
        return;
    }
    QFile file(path);
    // A file that cannot be opened is dropped without a problem or a count.
    if (!file.open(QIODevice::ReadOnly))
        return;
    // `steps` is passed by reference, so all files of one scan share one budget: later files get
    // only what earlier ones left.
    IcsCalendar::Result result = IcsCalendar::occurrences(file.readAll(), from, to, color, steps);
    // A refused file still gets a count entry, so the file list shows what was read before the
    // refusal.
    if (result.refused) {
        scan.problems.push_back(
            {key, QStringLiteral("calendar file %1 cannot be read: %2").arg(path, result.problem)});
        scan.counts.push_back({path, result.read, result.skipped});
        return;
    }
    for (CalendarEvent& event : result.events) {
        // Events whose file sets no calendar name take the folder's or file's name.
        if (event.calendar.isEmpty())
            event.calendar = name;
        event.file = path;
        scan.events.push_back(std::move(event));
    }
    scan.counts.push_back({path, result.read, result.skipped});
    // One problem per file sums up the skipped events and gives only the first reason.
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
    // Kept in a unique_ptr while it is filled and released only at the end; every caller wraps the
    // raw pointer in a shared_ptr at once.
    auto scan = std::make_unique<IcsCalendarSource::Scan>();
    // Each scan starts with a fresh budget from the default limits.
    long steps = IcsCalendar::Limits{}.stepsPerScan;
    for (const QString& path : paths) {
        const QFileInfo info(path);
        // A named file is read whatever its extension; its colour comes from a color file beside
        // it and its name drops the last suffix, so "work.home.ics" becomes "work.home".
        if (info.isFile()) {
            scan->files << info.absoluteFilePath();
            readFile(info.absoluteFilePath(), colorFileIn(info.absolutePath()), info.completeBaseName(), from,
                     to, steps, *scan);
            continue;
        }
        // Paths that exist as neither file nor folder are skipped and so are not watched.
        if (!info.isDir())
            continue;
        // The folder itself plus its immediate subfolders sorted by name; deeper folders are not
        // looked into.
        QStringList folders{info.absoluteFilePath()};
        const QDir root(info.absoluteFilePath());
        for (const QFileInfo& child : root.entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name))
            folders << child.absoluteFilePath();
        for (const QString& folder : folders) {
            scan->folders << folder;
            const QString color = colorFileIn(folder);
            const QString name = nameOfFolder(folder);
            const QDir calendar(folder);
            // Each folder's colour and name apply to every readable .ics file directly in it.
            for (const QFileInfo& item :
                 calendar.entryInfoList({QStringLiteral("*.ics")}, QDir::Files | QDir::Readable, QDir::Name))
                readFile(item.absoluteFilePath(), color, name, from, to, steps, *scan);
        }
    }
    return scan.release();
}

} // namespace

IcsCalendarSource::IcsCalendarSource(QStringList paths, QObject* parent)
    : CalendarSource(parent), m_paths(std::move(paths)) {
    // The single-shot settle timer folds a burst of watcher signals into one scan that starts
    // settleMilliseconds after the last of them.
    m_settle.setSingleShot(true);
    m_settle.setInterval(settleMilliseconds);
    connect(&m_settle, &QTimer::timeout, this, &IcsCalendarSource::scan);
    connect(&m_watcher, &QFileSystemWatcher::fileChanged, this, &IcsCalendarSource::scheduleScan);
    connect(&m_watcher, &QFileSystemWatcher::directoryChanged, this, &IcsCalendarSource::scheduleScan);
    connect(&m_running, &QFutureWatcher<std::shared_ptr<Scan>>::finished, this, &IcsCalendarSource::scanned);
}

IcsCalendarSource::~IcsCalendarSource() {
    // The worker holds nothing of ours; its result goes with the future.
    if (m_running.isRunning()) {
        QFuture<std::shared_ptr<Scan>> pending = m_running.future();
        // Disconnecting first keeps `finished` from reaching scanned() on an object being
        // destroyed; the wait then blocks until the worker thread returns.
        m_running.disconnect(this);
        pending.waitForFinished();
    }
}

QString IcsCalendarSource::vdirRoot() {
    return QDir::homePath() + QStringLiteral("/.calendars");
}

QString IcsCalendarSource::evolutionRoot() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
           QStringLiteral("/evolution/calendar");
}

void IcsCalendarSource::setFilePaths(QStringList paths) {
    // An unchanged list starts no reading.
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
    // The first call reads at once without the settle delay; later calls do nothing.
    if (m_started)
        return;
    m_started = true;
    scan();
}

std::vector<CalendarEvent> IcsCalendarSource::events(Instant from, Instant to) {
    // A range outside the cached window widens it around the request and starts a reading, but
    // this call still answers from the old cache; the new events arrive with changed().
    if (m_started && (from < m_windowFrom || to > m_windowTo)) {
        m_windowFrom = from - windowBefore;
        m_windowTo = to + windowAfter;
        scan();
    }
    std::vector<CalendarEvent> overlapping;
    for (const CalendarEvent& event : m_events) {
        // An event is kept if it starts before `to` and either ends after `from` or starts at or
        // after it; with from 100 and to 200, an event with start and end both at 100 fails the
        // first test but passes the second.
        if (event.start < to && (event.end > from || event.start >= from))
            overlapping.push_back(event);
    }
    return overlapping;
}

void IcsCalendarSource::query(Instant from, Instant to, QObject* context,
                              std::function<void(std::vector<CalendarEvent>)> answer) {
    // Before start() the answer is an empty list, given at once.
    if (!m_started) {
        answer({});
        return;
    }
    // The reading owns its result, so one still under way when the source goes frees it too.
    using Reading = std::shared_ptr<Scan>;
    // A one-off reading of exactly [from, to] that leaves the cache, window and watches alone and
    // has its own step budget.
    auto* reading = new QFutureWatcher<Reading>(this);
    connect(reading, &QFutureWatcher<Reading>::finished, this,
            [reading, context = QPointer<QObject>(context), answer = std::move(answer), from, to] {
                const Reading result = reading->result();
                reading->deleteLater();
                // When the context object is gone, the result is dropped and `answer` is never
                // called.
                if (!context)
                    return;
                std::vector<CalendarEvent> overlapping;
                for (CalendarEvent& event : result->events) {
                    if (event.start < to && (event.end > from || event.start >= from))
                        overlapping.push_back(std::move(event));
                }
                answer(std::move(overlapping));
            });
    reading->setFuture(
        QtConcurrent::run([paths = scanPaths(), from, to] { return Reading(scanAll(paths, from, to)); }));
}

std::vector<CalendarFileCount> IcsCalendarSource::fileCounts() const {
    return m_counts;
}

QStringList IcsCalendarSource::scanPaths() const {
    QStringList paths = m_paths;
    if (m_includeEvolution)
        paths << evolutionRoot();
    return paths;
}

bool IcsCalendarSource::isBusy() const {
    // Busy while a change waits out the settle delay or a reading is under way.
    return m_settle.isActive() || m_scanning;
}

void IcsCalendarSource::scheduleScan() {
    // Before start() a change is only recorded; start() reads it.
    if (m_started)
        m_settle.start();
}

void IcsCalendarSource::scan() {
    // A reading counts as under way until its result is taken here: the thread may be done while
    // the signal that hands the result over still waits in the queue.
    if (m_scanning) {
        // At most one reading runs; a request made during one marks it stale, and scanned() starts
        // over with the current paths and window.
        m_again = true;
        return;
    }
    m_scanning = true;
    m_again = false;
    // A window never set, or empty, is centred on now.
    if (m_windowTo <= m_windowFrom) {
        const Instant now = static_cast<Instant>(QDateTime::currentSecsSinceEpoch());
        m_windowFrom = now - windowBefore;
        m_windowTo = now + windowAfter;
    }
    m_running.setFuture(QtConcurrent::run([paths = scanPaths(), from = m_windowFrom, to = m_windowTo] {
        return std::shared_ptr<Scan>(scanAll(paths, from, to));
    }));
}

void IcsCalendarSource::scanned() {
    const std::shared_ptr<Scan> result = m_running.result();
    m_scanning = false;
    // A stale result is thrown away unlogged and unwatched; the new reading will report the same
    // problems again.
    if (m_again) {
        scan();
        return;
    }
    for (const Scan::Problem& problem : result->problems) {
        // A key is logged only once during the source's lifetime, since m_reported is never
        // cleared here.
        if (m_reported.contains(problem.key))
            continue;
        m_reported.insert(problem.key);
        systemLog(problem.text);
    }
    watch(result->files, result->folders);
    // `result` is a const pointer to a non-const Scan, so its vectors can be moved out.
    m_events = std::move(result->events);
    m_counts = std::move(result->counts);
    // Emitted after every applied reading, even when nothing differs.
    emit changed();
}

void IcsCalendarSource::watch(const QStringList& files, const QStringList& folders) {
    // Named files are watched themselves (an editor saves them in place); folders
    // report files that come, go or are replaced.
    QStringList wanted = files + folders;
    // Folders named in the list stay watched from the current paths as well.
    for (const QString& path : m_paths) {
        if (QFileInfo(path).isDir())
            wanted << QFileInfo(path).absoluteFilePath();
    }
    // Only the difference is applied: paths no longer wanted are removed and new ones added, so
    // existing watches are left in place.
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
