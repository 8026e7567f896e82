// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/CalendarSource.h"

#include <memory>

#include <QFileSystemWatcher>
#include <QFutureWatcher>
#include <QSet>
#include <QStringList>
#include <QTimer>

// Calendars kept as iCalendar files: vdir folders (~/.calendars, one folder per
// calendar, one .ics per event, an optional `color` file), single .ics files and
// folders the user names. Files are read and expanded on a worker thread for a
// window of a few days around what was last asked for, and read again when
// inotify reports a change.
class IcsCalendarSource final : public CalendarSource {
    Q_OBJECT

public:
    // Where a window's expansion starts and ends, relative to the query.
    static constexpr double windowBefore = 86400;
    static constexpr double windowAfter = 4 * 86400;
    // A change is read once the writer is done: vdir tools replace files one by one.
    static constexpr int settleMilliseconds = 200;
    // Larger files are not calendars anyone keeps by hand; they are left out whole.
    static constexpr qint64 largestFile = 64 * 1024 * 1024;

    explicit IcsCalendarSource(QStringList paths, QObject* parent = nullptr);
    ~IcsCalendarSource() override;

    // ~/.calendars, where khal and vdirsyncer keep calendars.
    static QString vdirRoot();
    // $XDG_DATA_HOME/evolution/calendar, Evolution's local calendars.
    static QString evolutionRoot();

    void setFilePaths(QStringList paths) override;
    // Evolution's local files are read only while its data server is not there to serve them.
    void setIncludeEvolutionFiles(bool include);

    void start() override;
    std::vector<CalendarEvent> events(Instant from, Instant to) override;
    // Reads the files again for the window on a worker, beside the reading kept for the card.
    void query(Instant from, Instant to, QObject* context,
               std::function<void(std::vector<CalendarEvent>)> answer) override;
    std::vector<CalendarFileCount> fileCounts() const override;

    // True while a read is under way or waiting; for tests that wait on real files.
    bool isBusy() const;

    struct Scan;

private:
    void scheduleScan();
    void scan();
    void scanned();
    void watch(const QStringList& files, const QStringList& folders);
    QStringList scanPaths() const;

    QStringList m_paths;
    bool m_includeEvolution = false;
    bool m_started = false;
    Instant m_windowFrom = 0;
    Instant m_windowTo = 0;
    std::vector<CalendarEvent> m_events;
    std::vector<CalendarFileCount> m_counts;
    QSet<QString> m_reported;
    QFileSystemWatcher m_watcher;
    QTimer m_settle;
    // The future owns its result: one that finishes after the source has started another read,
    // or after the source is gone, is freed with the future rather than left behind.
    QFutureWatcher<std::shared_ptr<Scan>> m_running;
    bool m_scanning = false;
    bool m_again = false;
};
