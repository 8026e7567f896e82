// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// Unpacks an update archive (tar, optionally compressed with zstd, gzip or
// xz, or zip) into a new folder, refusing anything that could land outside it:
// absolute paths, ".." components, links that lead out of the bundle folder
// they sit in, writes through a link or over an earlier entry (hard links that
// carry data of their own included), device files and other special files,
// and archives that unpack to more than a fixed size or to more than the disk
// has room for. Any write the disk does not complete fails the unpacking.
namespace SafeUnpacker {

struct Limits {
    qint64 maxBytes = qint64(512) << 20;
    qint64 maxEntries = 100000;
};

enum class Outcome {
    unpacked,
    unreadable,      // not an archive of a supported kind, or damaged
    unsafePath,      // absolute, "..", or through/over something already unpacked
    unsafeLink,      // a symbolic or hard link that leaves the folder, or a hard link with data
    unsupportedType, // device files, pipes, sockets
    tooLarge,
    noRoom, // the files need more than the disk has free
    writeFailed,
};

// Names the outcome for a log line.
const char* describe(Outcome outcome);

// The target folder must not exist yet; it is created here. On refusal, what
// was unpacked so far stays in the target folder and nothing is outside it.
Outcome unpack(const QString& archivePath, const QString& targetDir, const Limits& limits = {});
// The same for archive bytes already in memory, so what is unpacked is exactly
// what the caller checked.
Outcome unpackBytes(const QByteArray& archive, const QString& targetDir, const Limits& limits = {});

} // namespace SafeUnpacker
