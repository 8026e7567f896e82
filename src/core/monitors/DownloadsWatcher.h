// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/DownloadFolder.h"
#include "platform/Scheduler.h"

#include <functional>
#include <set>

#include <QByteArray>
#include <QObject>
#include <QString>

// Notices a finished download in the user's download folder. Changes are let
// settle for 1.2 s, then the listing is compared with the names already
// known. A file counts once it is complete under its final name: browsers'
// partial files, hidden files, office lock files, files still open for
// writing and empty placeholders are not reported.
class DownloadsWatcher final : public QObject {
    Q_OBJECT

public:
    static constexpr double settleDelay = 1.2;

    DownloadsWatcher(DownloadFolder& folder, Scheduler& scheduler, QObject* parent = nullptr);

    // The folder could not be listed or watched at the last start.
    bool denied() const { return m_denied; }
    bool isWatching() const { return m_watching; }
    QString folderPath() const;

    // Files already in the folder are never reported. Starting again after a
    // failure retries.
    void start();
    void stop();

    // Whether a name can be a finished download, by its name alone.
    static bool isFinishedName(const QByteArray& name);
    // A file name as one line of text, whatever bytes it holds.
    static QString displayName(const QByteArray& name);

    // One newly finished file per settled burst: the first in byte order.
    std::function<void(const QString& name)> onNewFile;

private:
    void changed(FolderChange change, const QByteArray& name);
    void scan();

    DownloadFolder& m_folder;
    Scheduler& m_scheduler;
    bool m_denied = false;
    bool m_watching = false;
    std::set<QByteArray> m_known;
    // Created and not yet closed: still being written under this name.
    std::set<QByteArray> m_writing;
    TaskHandle m_pending;
};
