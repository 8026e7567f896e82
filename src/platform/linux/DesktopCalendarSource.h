// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/CalendarSource.h"
#include "platform/linux/EdsCalendarSource.h"
#include "platform/linux/IcsCalendarSource.h"

// The user's calendars on a Linux desktop: Evolution Data Server's, plus
// iCalendar files and folders. Evolution's own local files are read as files
// only when the data server is not there to serve them, so nothing shows twice.
class DesktopCalendarSource final : public CalendarSource {
    Q_OBJECT

public:
    static constexpr int serverDelayMilliseconds = 500;

    // ~/.calendars is read in any case; `filePaths` are the files and folders the user listed.
    explicit DesktopCalendarSource(QStringList filePaths = {}, QObject* parent = nullptr);

    void setFilePaths(QStringList paths) override;

    void start() override;
    std::vector<CalendarEvent> events(Instant from, Instant to) override;
    void query(Instant from, Instant to, QObject* context,
               std::function<void(std::vector<CalendarEvent>)> answer) override;
    std::vector<CalendarFileCount> fileCounts() const override;

    EdsCalendarSource& server() { return m_server; }
    IcsCalendarSource& files() { return m_files; }

private:
    EdsCalendarSource m_server;
    IcsCalendarSource m_files;
};
