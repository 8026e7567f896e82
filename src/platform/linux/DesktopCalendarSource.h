// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/CalendarSource.h"
#include "platform/linux/IcsCalendarSource.h"

#include <memory>
#include <optional>

class ServerCalendar;

// The user's calendars on a Linux desktop: Evolution Data Server's, plus
// iCalendar files and folders. Evolution's own local files are read as files
// only when the data server is not there to serve them, so nothing shows twice.
class DesktopCalendarSource final : public CalendarSource {
    Q_OBJECT

public:
    static constexpr int serverDelayMilliseconds = 500;

    // `serverModule` is the path of the module that reads the data server, loaded at
    // start(); empty, there is no server. ~/.calendars is read in any case; `filePaths`
    // are the files and folders the user listed.
    explicit DesktopCalendarSource(QString serverModule, QStringList filePaths = {},
                                   QObject* parent = nullptr);
    ~DesktopCalendarSource() override;

    void setFilePaths(QStringList paths) override;

    void start() override;
    std::vector<CalendarEvent> events(Instant from, Instant to) override;
    void query(Instant from, Instant to, QObject* context,
               std::function<void(std::vector<CalendarEvent>)> answer) override;
    std::vector<CalendarFileCount> fileCounts() const override;

    IcsCalendarSource& files() { return m_files; }
    // Empty until the server answered, or could not be loaded (false).
    std::optional<bool> serverAvailable() const { return m_serverAvailable; }

signals:
    void serverAvailabilityChanged(bool available);

private:
    void loadServer();
    void serverAnswered(bool available);

    QString m_serverModule;
    std::optional<bool> m_serverAvailable;
    IcsCalendarSource m_files;
    // Last, so it goes first: its callbacks reach the members above.
    std::unique_ptr<ServerCalendar> m_server;
};
