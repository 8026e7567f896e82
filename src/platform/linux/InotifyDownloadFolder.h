// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/DownloadFolder.h"

#include <memory>

#include <QObject>

class QSocketNotifier;

// A folder watched with inotify for entries created, closed after writing,
// renamed in or out and deleted. Nothing is read while the folder is quiet.
class InotifyDownloadFolder final : public QObject, public DownloadFolder {
    Q_OBJECT

public:
    explicit InotifyDownloadFolder(QString path, QObject* parent = nullptr);
    ~InotifyDownloadFolder() override;

    // The user's download folder as xdg-user-dirs names it, else ~/Downloads.
    static QString standardPath();

    QString path() const override { return m_path; }
    std::optional<std::vector<QByteArray>> list() const override;
    std::optional<qint64> size(const QByteArray& name) const override;
    bool watch() override;
    void unwatch() override;

private:
    void readEvents();

    QString m_path;
    QByteArray m_encodedPath;
    int m_fd = -1;
    std::unique_ptr<QSocketNotifier> m_notifier;
};
