// SPDX-License-Identifier: GPL-3.0-or-later
#include "InotifyDownloadFolder.h"

#include <array>
#include <cerrno>
#include <cstring>

#include <QDir>
#include <QFile>
#include <QSocketNotifier>
#include <QStandardPaths>

#include <dirent.h>
#include <fcntl.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The mask covers entries appearing, finishing a write, moving in or out and going away, plus the
// watched folder itself being deleted or moved; IN_ONLYDIR makes inotify_add_watch fail when the
// path is not a folder.
constexpr std::uint32_t watchedEvents = IN_CREATE | IN_CLOSE_WRITE | IN_MOVED_TO | IN_MOVED_FROM | IN_DELETE |
                                        IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR;

} // namespace

InotifyDownloadFolder::InotifyDownloadFolder(QString path, QObject* parent)
    : QObject(parent), m_path(std::move(path)), m_encodedPath(QFile::encodeName(m_path)) {}

InotifyDownloadFolder::~InotifyDownloadFolder() {
    // The notifier is dropped and the descriptor closed here, so no event can reach readEvents
    // once the object is going away.
    unwatch();
}

QString InotifyDownloadFolder::standardPath() {
    // Qt reads xdg-user-dirs' user-dirs.dirs for this location.
    const QString path = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
    // An empty location falls back to ~/Downloads, whether or not that folder exists.
    return path.isEmpty() ? QDir::homePath() + QStringLiteral("/Downloads") : path;
}

std::optional<std::vector<QByteArray>> InotifyDownloadFolder::list() const {
    // Names stay bytes: a name that is not valid UTF-8 must still match itself.
    DIR* folder = opendir(m_encodedPath.constData());
    if (!folder)
        return std::nullopt;
    std::vector<QByteArray> names;
    // readdir returns null both at the end and on error, so errno is cleared first and checked
    // after the loop; a listing cut short by an error yields nothing rather than a partial list.
    errno = 0;
    while (const dirent* entry = readdir(folder)) {
        if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0)
            continue;
        names.emplace_back(entry->d_name);
    }
    const bool failed = errno != 0;
    closedir(folder);
    if (failed)
        return std::nullopt;
    return names;
}

std::optional<qint64> InotifyDownloadFolder::size(const QByteArray& name) const {
    struct stat status {};
    // stat follows links, so a link reports the size of its target; a missing name gives nothing.
    if (stat((m_encodedPath + '/' + name).constData(), &status) != 0)
        return std::nullopt;
    return static_cast<qint64>(status.st_size);
}

bool InotifyDownloadFolder::watch() {
    // A second call keeps the descriptor already open instead of opening another.
    if (m_fd >= 0)
        return true;
    const int fd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (fd < 0)
        return false;
    // When the folder cannot be watched, the new descriptor is closed and m_fd stays -1, so a
    // later call can try again.
    if (inotify_add_watch(fd, m_encodedPath.constData(), watchedEvents) < 0) {
        close(fd);
        return false;
    }
    m_fd = fd;
    m_notifier = std::make_unique<QSocketNotifier>(m_fd, QSocketNotifier::Read);
    connect(m_notifier.get(), &QSocketNotifier::activated, this, [this] { readEvents(); });
    return true;
}

void InotifyDownloadFolder::unwatch() {
    // The notifier goes before the descriptor is closed, so it never polls a closed or reused
    // descriptor number.
    m_notifier.reset();
    if (m_fd >= 0)
        close(m_fd);
    m_fd = -1;
}

void InotifyDownloadFolder::readEvents() {
    // Each record is an inotify_event header followed by event->len bytes of NUL-padded name; the
    // alignment lets the buffer be read as headers.
    alignas(inotify_event) std::array<char, 16 * 1024> buffer;
    for (;;) {
        const ssize_t length = read(m_fd, buffer.data(), buffer.size());
        // The descriptor is non-blocking, so once the queue is drained read fails instead of
        // waiting, and the loop ends; end of file and errors end it too.
        if (length <= 0)
            return;
        for (ssize_t offset = 0; offset + ssize_t(sizeof(inotify_event)) <= length;) {
            const auto* event = reinterpret_cast<const inotify_event*>(buffer.data() + offset);
            // Records are variable length: with a 16-byte header and a name padded to 16 bytes,
            // the next record starts 32 bytes on.
            offset += ssize_t(sizeof(inotify_event)) + event->len;
            // Events on the watched folder itself carry no name (len 0); QByteArray stops at the
            // first NUL, leaving the padding out.
            const QByteArray name = event->len ? QByteArray(event->name) : QByteArray();
            FolderChange change = FolderChange::unknown;
            if (event->mask & IN_CREATE) {
                // Only a regular file is written after it appears; a folder or
                // a link is complete as it is.
                struct stat status {};
                const bool regular =
                    lstat((m_encodedPath + '/' + name).constData(), &status) == 0 && S_ISREG(status.st_mode);
                // A regular file such as a download in progress is reported as created now and
                // finished at its IN_CLOSE_WRITE; a new folder or link, or an entry already gone
                // when lstat runs, is finished at once.
                change = regular ? FolderChange::created : FolderChange::finished;
            } else if (event->mask & (IN_CLOSE_WRITE | IN_MOVED_TO)) {
                change = FolderChange::finished;
            } else if (event->mask & (IN_DELETE | IN_MOVED_FROM)) {
                change = FolderChange::removed;
            }
            if (onChange)
                onChange(change, change == FolderChange::unknown ? QByteArray() : name);
            // The callback may have called unwatch; the rest of the buffer is then dropped and the
            // closed descriptor is not read again.
            if (m_fd < 0)
                return;
        }
    }
}
