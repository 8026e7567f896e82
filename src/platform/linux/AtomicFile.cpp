// SPDX-License-Identifier: GPL-3.0-or-later
#include "AtomicFile.h"

#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QString>

#include <fcntl.h>
#include <unistd.h>

namespace AtomicFile {

bool write(const QString& path, const QByteArray& contents) {
    QSaveFile file(path);
    // Where the folder cannot take a temporary file, writing in place would risk the very
    // half file this exists to prevent; failing leaves the old one.
    file.setDirectWriteFallback(false);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    // commit() can answer true after a flush that failed on a full disk, so every step is
    // checked on its own. commit() syncs the file before it renames it.
    if (file.write(contents) != contents.size() || !file.flush()) {
        file.cancelWriting();
        return false;
    }
    if (!file.commit())
        return false;
    syncFolderOf(path);
    return true;
}

void syncFolderOf(const QString& path) {
    const QByteArray folder = QFile::encodeName(QFileInfo(path).absolutePath());
    const int fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    ::fsync(fd);
    ::close(fd);
}

} // namespace AtomicFile
