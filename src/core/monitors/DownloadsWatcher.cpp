// SPDX-License-Identifier: GPL-3.0-or-later
#include "DownloadsWatcher.h"

#include "platform/OutsideText.h"

#include <array>
#include <vector>

namespace {

// What download tools call a file they are still writing.
constexpr std::array<const char*, 7> unfinishedExtensions{"crdownload", "download",   "part", "partial",
                                                          "tmp",        "opdownload", "aria2"};

} // namespace

DownloadsWatcher::DownloadsWatcher(DownloadFolder& folder, Scheduler& scheduler, QObject* parent)
    : QObject(parent), m_folder(folder), m_scheduler(scheduler) {
    m_folder.onChange = [this](FolderChange change, const QByteArray& name) { changed(change, name); };
}

QString DownloadsWatcher::folderPath() const {
    return m_folder.path();
}

bool DownloadsWatcher::isFinishedName(const QByteArray& name) {
    if (name.isEmpty() || name.startsWith('.') || name.startsWith("~$"))
        return false;
    const qsizetype dot = name.lastIndexOf('.');
    if (dot < 0)
        return true;
    const QByteArray extension = name.mid(dot + 1).toLower();
    for (const char* unfinished : unfinishedExtensions) {
        if (extension == unfinished)
            return false;
    }
    return true;
}

QString DownloadsWatcher::displayName(const QByteArray& name) {
    return OutsideText::clean(QString::fromUtf8(name));
}

void DownloadsWatcher::start() {
    if (m_watching)
        return;
    const std::optional<std::vector<QByteArray>> listed = m_folder.list();
    if (!listed) {
        m_denied = true;
        return;
    }
    m_denied = false;
    m_known = std::set<QByteArray>(listed->begin(), listed->end());
    m_writing.clear();
    if (!m_folder.watch()) {
        m_denied = true;
        return;
    }
    m_watching = true;
}

void DownloadsWatcher::stop() {
    if (m_watching)
        m_folder.unwatch();
    m_watching = false;
    m_pending.cancel();
}

void DownloadsWatcher::changed(FolderChange change, const QByteArray& name) {
    if (!m_watching)
        return;
    switch (change) {
    case FolderChange::created:
        m_writing.insert(name);
        break;
    case FolderChange::finished:
    case FolderChange::removed:
        m_writing.erase(name);
        break;
    case FolderChange::unknown:
        break;
    }
    // A burst of changes (a browser creating, filling and renaming a file)
    // leads to one look at the folder once it has been quiet for a moment.
    m_pending = m_scheduler.after(settleDelay, [this] { scan(); });
}

void DownloadsWatcher::scan() {
    const std::optional<std::vector<QByteArray>> listed = m_folder.list();
    if (!listed)
        return;
    std::set<QByteArray> known;
    std::set<QByteArray> finished;
    for (const QByteArray& name : *listed) {
        if (m_known.contains(name)) {
            known.insert(name);
            continue;
        }
        if (!isFinishedName(name)) {
            // Remembered, so that the same download under its final name is new.
            known.insert(name);
            continue;
        }
        // Still open for writing, or the empty placeholder a browser puts
        // under the final name before renaming the real file over it: left
        // unknown, so it counts once it is complete.
        if (m_writing.contains(name) || m_folder.size(name).value_or(0) <= 0)
            continue;
        known.insert(name);
        finished.insert(name);
    }
    m_known = std::move(known);
    if (finished.empty() || !onNewFile)
        return;
    onNewFile(displayName(*finished.begin()));
}
