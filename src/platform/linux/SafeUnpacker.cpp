// SPDX-License-Identifier: GPL-3.0-or-later
#include "SafeUnpacker.h"

#include <algorithm>
#include <memory>
#include <optional>

#include <QByteArray>
#include <QByteArrayList>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QList>

#include <archive.h>
#include <archive_entry.h>
#include <sys/stat.h>
#include <sys/statvfs.h>

namespace SafeUnpacker {

namespace {

enum class Kind { directory, file, link };

struct ReadCloser {
    void operator()(archive* handle) const { archive_read_free(handle); }
};
struct WriteCloser {
    void operator()(archive* handle) const { archive_write_free(handle); }
};

// The components of an entry's path without empty and "." parts; nothing for
// an absolute path or one with a ".." part.
std::optional<QByteArrayList> plainComponents(const QByteArray& path) {
    if (path.isEmpty() || path.startsWith('/'))
        return std::nullopt;
    QByteArrayList components;
    for (const QByteArray& part : path.split('/')) {
        if (part.isEmpty() || part == ".")
            continue;
        if (part == "..")
            return std::nullopt;
        components.append(part);
    }
    if (components.isEmpty())
        return std::nullopt;
    return components;
}

// A symbolic link stays inside when its target is relative, climbs with its
// leading ".." parts no higher than the bundle folder it sits in (the first
// component of every path: the staging folder around it is not what gets
// installed), and after that only descends. Descending passes only through
// folders and links already checked by the same rule, so the link can never
// resolve to a place outside the bundle, wherever the bundle is moved.
bool linkStaysInside(const QByteArrayList& linkPath, const QByteArray& target) {
    if (target.isEmpty() || target.startsWith('/'))
        return false;
    qsizetype depth = linkPath.size() - 1; // the folder holding the link
    bool descending = false;
    for (const QByteArray& part : target.split('/')) {
        if (part.isEmpty() || part == ".")
            continue;
        if (part == "..") {
            if (descending || depth <= 1)
                return false;
            --depth;
            continue;
        }
        descending = true;
    }
    return true;
}

struct ReaderSource {
    const QString* path = nullptr;
    const QByteArray* bytes = nullptr;
};

std::unique_ptr<archive, ReadCloser> openReader(const ReaderSource& source) {
    std::unique_ptr<archive, ReadCloser> reader(archive_read_new());
    archive_read_support_format_tar(reader.get());
    archive_read_support_format_zip(reader.get());
    archive_read_support_filter_zstd(reader.get());
    archive_read_support_filter_gzip(reader.get());
    archive_read_support_filter_xz(reader.get());
    const int status =
        source.bytes
            ? archive_read_open_memory(reader.get(), source.bytes->constData(), size_t(source.bytes->size()))
            : archive_read_open_filename(reader.get(), QFile::encodeName(*source.path).constData(),
                                         64 * 1024);
    if (status != ARCHIVE_OK)
        return nullptr;
    return reader;
}

// What the archive's files say they need on disk, a block for every entry
// included; nothing when the headers cannot be read (unpacking then refuses
// the archive itself).
std::optional<qint64> declaredBytes(const ReaderSource& source, const Limits& limits) {
    const auto reader = openReader(source);
    if (!reader)
        return std::nullopt;
    constexpr qint64 blockBytes = 4096;
    qint64 total = 0;
    qint64 entries = 0;
    for (;;) {
        archive_entry* entry = nullptr;
        const int status = archive_read_next_header(reader.get(), &entry);
        if (status == ARCHIVE_EOF)
            return total;
        if (status != ARCHIVE_OK || ++entries > limits.maxEntries)
            return std::nullopt;
        if (archive_entry_size_is_set(entry) && !archive_entry_hardlink(entry))
            total += std::min(qint64(archive_entry_size(entry)), limits.maxBytes);
        total += blockBytes;
        if (total > limits.maxBytes + limits.maxEntries * blockBytes)
            return total;
    }
}

class Unpacker {
    struct PlacedFile {
        QByteArray path;
        qint64 size = 0;
    };

public:
    Unpacker(const QByteArray& root, const Limits& limits) : m_root(root), m_limits(limits) {}

    Outcome run(archive* reader, archive* writer) {
        for (;;) {
            archive_entry* entry = nullptr;
            const int status = archive_read_next_header(reader, &entry);
            if (status == ARCHIVE_EOF)
                return Outcome::unpacked;
            if (status != ARCHIVE_OK)
                return Outcome::unreadable;
            if (++m_entries > m_limits.maxEntries)
                return Outcome::tooLarge;
            const Outcome outcome = place(reader, writer, entry);
            if (outcome != Outcome::unpacked)
                return outcome;
        }
    }

    // Every file has the size the archive gave it, so none was cut short
    // without a word on the way.
    bool filesAreComplete() const {
        for (const PlacedFile& file : m_files) {
            struct stat info {};
            if (lstat(file.path.constData(), &info) != 0 || !S_ISREG(info.st_mode) ||
                info.st_size != file.size)
                return false;
        }
        return true;
    }

private:
    Outcome place(archive* reader, archive* writer, archive_entry* entry) {
        const auto components = plainComponents(QByteArray(archive_entry_pathname(entry)));
        if (!components)
            return Outcome::unsafePath;
        const QByteArray relative = components->join('/');

        // Every folder on the way must be one the archive made (or implied),
        // never a link or a file it placed earlier.
        QByteArray prefix;
        for (qsizetype i = 0; i + 1 < components->size(); ++i) {
            prefix += (i ? "/" : "") + components->at(i);
            const auto seen = m_seen.constFind(prefix);
            if (seen != m_seen.constEnd() && *seen != Kind::directory)
                return Outcome::unsafePath;
            m_seen.insert(prefix, Kind::directory);
        }

        const char* hardlink = archive_entry_hardlink(entry);
        const mode_t type = archive_entry_filetype(entry);
        Kind kind = Kind::file;
        if (hardlink) {
            // Only to a plain file this archive already placed.
            const auto target = plainComponents(QByteArray(hardlink));
            if (!target || m_seen.value(target->join('/'), Kind::directory) != Kind::file)
                return Outcome::unsafeLink;
            // A hard link that carries data (pax allows it) would truncate and
            // rewrite the file it names.
            if (archive_entry_size_is_set(entry) && archive_entry_size(entry) != 0)
                return Outcome::unsafeLink;
            archive_entry_copy_hardlink(entry, (m_root + '/' + target->join('/')).constData());
        } else if (type == AE_IFDIR) {
            kind = Kind::directory;
        } else if (type == AE_IFLNK) {
            const char* target = archive_entry_symlink(entry);
            if (!target || !linkStaysInside(*components, QByteArray(target)))
                return Outcome::unsafeLink;
            kind = Kind::link;
        } else if (type != AE_IFREG) {
            return Outcome::unsupportedType;
        }

        // An entry may repeat a folder, but never replace or write through
        // anything already in place.
        const auto seen = m_seen.constFind(relative);
        if (seen != m_seen.constEnd() && !(*seen == Kind::directory && kind == Kind::directory))
            return Outcome::unsafePath;
        m_seen.insert(relative, kind);

        if (archive_entry_size_is_set(entry) && archive_entry_size(entry) > m_limits.maxBytes - m_bytes)
            return Outcome::tooLarge;

        // Owner-writable, never set-id or sticky, whatever the archive says.
        const mode_t permissions = archive_entry_perm(entry) & 0755;
        archive_entry_set_perm(entry, permissions | (kind == Kind::directory ? 0700 : 0600));
        archive_entry_copy_pathname(entry, (m_root + '/' + relative).constData());
        archive_entry_set_uid(entry, 0);
        archive_entry_set_gid(entry, 0);
        archive_entry_copy_uname(entry, nullptr);
        archive_entry_copy_gname(entry, nullptr);

        // The disk writer reports a failed or short write (a full disk) only
        // as a warning, so anything but a clean answer fails the unpacking.
        if (archive_write_header(writer, entry) != ARCHIVE_OK)
            return Outcome::writeFailed;
        if (kind == Kind::file && !hardlink) {
            const qint64 declared = archive_entry_size_is_set(entry) ? archive_entry_size(entry) : -1;
            const QByteArray path(archive_entry_pathname(entry));
            qint64 end = 0;
            const Outcome outcome = copyData(reader, writer, end);
            if (outcome != Outcome::unpacked)
                return outcome;
            m_files.append({path, declared >= 0 ? declared : end});
        }
        if (archive_write_finish_entry(writer) != ARCHIVE_OK)
            return Outcome::writeFailed;
        return Outcome::unpacked;
    }

    Outcome copyData(archive* reader, archive* writer, qint64& end) {
        for (;;) {
            const void* block = nullptr;
            size_t size = 0;
            la_int64_t offset = 0;
            const int status = archive_read_data_block(reader, &block, &size, &offset);
            if (status == ARCHIVE_EOF)
                return Outcome::unpacked;
            if (status != ARCHIVE_OK)
                return Outcome::unreadable;
            // Sizes in headers can lie (or be missing, in zip), so the bytes
            // actually written count, holes of sparse files included.
            m_bytes += qint64(size);
            if (m_bytes > m_limits.maxBytes || offset > m_limits.maxBytes - qint64(size))
                return Outcome::tooLarge;
            if (archive_write_data_block(writer, block, size, offset) != ARCHIVE_OK)
                return Outcome::writeFailed;
            end = std::max(end, qint64(offset) + qint64(size));
        }
    }

    QByteArray m_root;
    Limits m_limits;
    QHash<QByteArray, Kind> m_seen;
    QList<PlacedFile> m_files;
    qint64 m_entries = 0;
    qint64 m_bytes = 0;
};

} // namespace

const char* describe(Outcome outcome) {
    switch (outcome) {
    case Outcome::unpacked:
        return "unpacked";
    case Outcome::unreadable:
        return "not a readable archive";
    case Outcome::unsafePath:
        return "an entry's path leaves the folder or goes through another entry";
    case Outcome::unsafeLink:
        return "a link leads out of the folder";
    case Outcome::unsupportedType:
        return "a device or other special file";
    case Outcome::tooLarge:
        return "over the size limit";
    case Outcome::noRoom:
        return "more than the disk has free";
    case Outcome::writeFailed:
        return "a file could not be written";
    }
    return "unknown";
}

namespace {

Outcome unpackFrom(const ReaderSource& source, const QString& targetDir, const Limits& limits) {
    if (QFileInfo::exists(targetDir) ||
        !QDir().mkdir(targetDir, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner))
        return Outcome::writeFailed;
    // Links in the folder's own path are the user's; checking for links below
    // it (as libarchive does) must start from the resolved path.
    const QString root = QFileInfo(targetDir).canonicalFilePath();
    if (root.isEmpty())
        return Outcome::writeFailed;

    // A disk that fills half way leaves a candidate with files cut short, so
    // the room is checked before anything is written.
    if (const auto needed = declaredBytes(source, limits)) {
        struct statvfs disk {};
        if (statvfs(QFile::encodeName(root).constData(), &disk) == 0 &&
            qint64(disk.f_bavail) * qint64(disk.f_frsize) < *needed)
            return Outcome::noRoom;
    }

    const auto reader = openReader(source);
    if (!reader)
        return Outcome::unreadable;

    const std::unique_ptr<archive, WriteCloser> writer(archive_write_disk_new());
    archive_write_disk_set_options(
        writer.get(), ARCHIVE_EXTRACT_PERM | ARCHIVE_EXTRACT_TIME | ARCHIVE_EXTRACT_SECURE_SYMLINKS |
                          ARCHIVE_EXTRACT_SECURE_NODOTDOT | ARCHIVE_EXTRACT_NO_OVERWRITE);

    Unpacker unpacker(QFile::encodeName(root), limits);
    const Outcome outcome = unpacker.run(reader.get(), writer.get());
    if (outcome != Outcome::unpacked)
        return outcome;
    if (archive_write_close(writer.get()) != ARCHIVE_OK || !unpacker.filesAreComplete())
        return Outcome::writeFailed;
    return Outcome::unpacked;
}

} // namespace

Outcome unpack(const QString& archivePath, const QString& targetDir, const Limits& limits) {
    return unpackFrom({&archivePath, nullptr}, targetDir, limits);
}

Outcome unpackBytes(const QByteArray& archive, const QString& targetDir, const Limits& limits) {
    return unpackFrom({nullptr, &archive}, targetDir, limits);
}

} // namespace SafeUnpacker
