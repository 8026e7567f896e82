// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <functional>
#include <optional>
#include <vector>

#include <QByteArray>
#include <QString>

// What happened to one entry of the watched folder. A file is `finished`
// once it was closed after writing or renamed into place.
enum class FolderChange { created, finished, removed, unknown };

// The user's download folder. Entry names are the file system's bytes, which
// need not be valid UTF-8; only what is shown to people is decoded.
class DownloadFolder {
public:
    virtual ~DownloadFolder() = default;

    // Where the folder is, for messages to the user.
    virtual QString path() const = 0;
    // The names of the folder's entries; nothing when it cannot be listed.
    virtual std::optional<std::vector<QByteArray>> list() const = 0;
    // An entry's size in bytes; nothing when it is gone.
    virtual std::optional<qint64> size(const QByteArray& name) const = 0;
    // Begins watching; false when the folder cannot be watched.
    virtual bool watch() = 0;
    virtual void unwatch() = 0;

    // Set once by the owner; called on the main thread for each change while
    // watching. `unknown` (an empty name) means changes were lost and the
    // folder should be looked at again.
    std::function<void(FolderChange change, const QByteArray& name)> onChange;
};
