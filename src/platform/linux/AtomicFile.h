// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

class QByteArray;
class QString;

namespace AtomicFile {

// Replaces the file at `path` with `contents` so that whenever the program dies, the file
// holds either what it held before or all of `contents`, never an empty or partial file:
// the bytes go to a temporary file beside it, which is flushed to disk and renamed over the
// old one, and the folder is flushed so the rename itself survives a power cut.
// False, with the old file untouched, when any step fails.
bool write(const QString& path, const QByteArray& contents);

// Flushes the folder holding `path` to disk, making a rename into it durable.
void syncFolderOf(const QString& path);

} // namespace AtomicFile
