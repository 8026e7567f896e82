// SPDX-License-Identifier: GPL-3.0-or-later
#include "ArchiveBuilder.h"

#include <cstdio>
#include <memory>

#include <archive.h>
#include <archive_entry.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

namespace {

// libarchive write callback. `target` is the std::string passed as client data to
// archive_write_open. Returning the full length tells the library every byte was taken.
la_ssize_t append(archive*, void* target, const void* buffer, size_t length) {
    static_cast<std::string*>(target)->append(static_cast<const char*>(buffer), length);
    return static_cast<la_ssize_t>(length);
}

// ustar numeric field: width-1 zero-padded octal digits followed by a NUL. For example,
// octal(0644, 8) gives "0000644\0".
std::string octal(std::int64_t value, size_t width) {
    char text[32];
    std::snprintf(text, sizeof text, "%0*llo", static_cast<int>(width - 1), static_cast<long long>(value));
    return std::string(text, width - 1) + '\0';
}

// The outer % 512 makes an already aligned size add nothing rather than a whole block. A 700-byte
// output gains 324 zeros.
void padToBlock(std::string& output) {
    output.append((512 - output.size() % 512) % 512, '\0');
}

// One ustar header block.
std::string ustarHeader(const std::string& path, char type, int mode, std::int64_t size,
                        const std::string& link = {}) {
    // Fields sit at the ustar offsets: name 0, mode 100, uid 108, gid 116, size 124, mtime 136,
    // checksum 148, type 156, linkname 157, magic 257 and version 263. Path and link are cut to 99
    // bytes so a NUL always follows.
    std::string header(512, '\0');
    const auto put = [&header](size_t offset, const std::string& value) {
        header.replace(offset, value.size(), value);
    };
    put(0, path.substr(0, 99));
    put(100, octal(mode, 8));
    put(108, octal(0, 8));
    put(116, octal(0, 8));
    put(124, octal(size, 12));
    put(136, octal(1767225600, 12));
    // The checksum is summed with its own field filled with eight spaces, as ustar requires.
    // Filling it in later therefore cannot change the sum.
    put(148, std::string(8, ' '));
    header[156] = type;
    put(157, link.substr(0, 99));
    put(257, std::string("ustar\0", 6));
    put(263, "00");
    unsigned sum = 0;
    for (const unsigned char c : header)
        sum += c;
    char checksum[8];
    std::snprintf(checksum, sizeof checksum, "%06o", sum);
    // The checksum is written as six octal digits, a NUL and a space, filling the 8-byte field.
    put(148, std::string(checksum, 6) + '\0' + ' ');
    return header;
}

} // namespace

// The size always comes from the contents and is always declared.
ArchiveBuilder& ArchiveBuilder::file(const std::string& path, const std::string& contents, int mode) {
    m_entries.push_back({Kind::file, path, contents, static_cast<std::int64_t>(contents.size()), mode, true});
    return *this;
}

// Only the size is kept here. The zeros themselves are produced when the archive is written.
ArchiveBuilder& ArchiveBuilder::zeros(const std::string& path, std::int64_t size, bool declared) {
    m_entries.push_back({Kind::zeros, path, {}, size, 0644, declared});
    return *this;
}

ArchiveBuilder& ArchiveBuilder::directory(const std::string& path) {
    m_entries.push_back({Kind::directory, path, {}, 0, 0755, true});
    return *this;
}

ArchiveBuilder& ArchiveBuilder::symlink(const std::string& path, const std::string& target) {
    m_entries.push_back({Kind::symlink, path, target, 0, 0777, true});
    return *this;
}

ArchiveBuilder& ArchiveBuilder::hardlink(const std::string& path, const std::string& target,
                                         std::int64_t carriedBytes) {
    // bytes() writes hard links with size 0, so carriedBytes takes effect only in handWritten().
    m_entries.push_back({Kind::hardlink, path, target, carriedBytes, 0644, true});
    return *this;
}

ArchiveBuilder& ArchiveBuilder::device(const std::string& path) {
    m_entries.push_back({Kind::device, path, {}, 0, 0666, true});
    return *this;
}

// The result is six entries in order: the folder, then the manifest, then the program with mode
// 0755, then the remaining bundle files.
ArchiveBuilder& ArchiveBuilder::bundle(const std::string& manifestJson, const std::string& program) {
    return directory("Tobrin")
        .file("Tobrin/manifest.json", manifestJson)
        .file("Tobrin/bin/tobrin", program, 0755)
        .file("Tobrin/lib/tobrin/libtobrinnp.so", "not really a library")
        .file("Tobrin/lib/tobrin/nowplaying.pl", "#!/usr/bin/perl\n")
        .file("Tobrin/share/tobrin/README", "Tobrin\n");
}

// Builds the JSON by concatenation and inserts the values verbatim, unescaped.
std::string ArchiveBuilder::manifest(const std::string& identifier, const std::string& shortVersion,
                                     const std::string& version) {
    return "{\"identifier\": \"" + identifier + "\", \"shortVersion\": \"" + shortVersion +
           "\", \"version\": \"" + version + "\", \"executable\": \"bin/tobrin\"}";
}

// Apart from the hand-written format, output goes through libarchive: zip, or restricted pax
// compressed with zstd. Each entry gets a header, then its data for files and zeros, then an entry
// finish.
std::string ArchiveBuilder::bytes() const {
    if (m_format == Format::handWrittenPax)
        return handWritten();
    std::string output;
    const std::unique_ptr<archive, decltype(&archive_write_free)> writer(archive_write_new(),
                                                                         archive_write_free);
    if (m_format == Format::zip) {
        archive_write_set_format_zip(writer.get());
    } else {
        archive_write_set_format_pax_restricted(writer.get());
        archive_write_add_filter_zstd(writer.get());
    }
    // With one byte per last block, libarchive does not pad the final block, so the output ends at
    // the last real byte.
    archive_write_set_bytes_in_last_block(writer.get(), 1);
    // `output` is the client data that append() receives, so every written chunk lands in it.
    archive_write_open(writer.get(), &output, nullptr, append, nullptr);

    // One 64 KiB buffer of zeros is written repeatedly, so a 3 << 20 size takes 48 writes instead
    // of a 3 MiB string.
    const std::string zeroBlock(64 * 1024, '\0');
    for (const Entry& item : m_entries) {
        const std::unique_ptr<archive_entry, decltype(&archive_entry_free)> entry(archive_entry_new(),
                                                                                  archive_entry_free);
        archive_entry_set_pathname(entry.get(), item.path.c_str());
        archive_entry_set_perm(entry.get(), item.mode);
        archive_entry_set_mtime(entry.get(), 1767225600, 0);
        switch (item.kind) {
        case Kind::file:
        case Kind::zeros:
            archive_entry_set_filetype(entry.get(), AE_IFREG);
            if (item.declared)
                archive_entry_set_size(entry.get(), item.size);
            else
                archive_entry_unset_size(entry.get());
            break;
        case Kind::directory:
            archive_entry_set_filetype(entry.get(), AE_IFDIR);
            break;
        case Kind::symlink:
            archive_entry_set_filetype(entry.get(), AE_IFLNK);
            archive_entry_set_symlink(entry.get(), item.data.c_str());
            break;
        case Kind::hardlink:
            // A hard link is a regular entry with a link target and size 0, so no data follows it
            // here.
            archive_entry_set_filetype(entry.get(), AE_IFREG);
            archive_entry_set_hardlink(entry.get(), item.data.c_str());
            archive_entry_set_size(entry.get(), 0);
            break;
        case Kind::device:
            archive_entry_set_filetype(entry.get(), AE_IFCHR);
            // A character device with fixed major and minor numbers. No data follows it.
            archive_entry_set_rdev(entry.get(), makedev(1, 3));
            break;
        }
        archive_write_header(writer.get(), entry.get());
        if (item.kind == Kind::file)
            archive_write_data(writer.get(), item.data.data(), item.data.size());
        if (item.kind == Kind::zeros) {
            for (std::int64_t left = item.size; left > 0;) {
                const auto chunk = static_cast<size_t>(std::min<std::int64_t>(left, zeroBlock.size()));
                archive_write_data(writer.get(), zeroBlock.data(), chunk);
                left -= static_cast<std::int64_t>(chunk);
            }
        }
        archive_write_finish_entry(writer.get());
    }
    archive_write_close(writer.get());
    return output;
}

// Writes ustar blocks directly, by type: '5' directory, '2' symlink, '3' character device, '0'
// file, and '1' hard link preceded by a pax 'x' header. The archive ends with two zero blocks.
std::string ArchiveBuilder::handWritten() const {
    std::string output;
    for (const Entry& item : m_entries) {
        switch (item.kind) {
        case Kind::directory:
            output += ustarHeader(item.path, '5', item.mode, 0);
            break;
        case Kind::symlink:
            output += ustarHeader(item.path, '2', item.mode, 0, item.data);
            break;
        case Kind::device:
            output += ustarHeader(item.path, '3', item.mode, 0);
            break;
        case Kind::file:
        case Kind::zeros:
            output += ustarHeader(item.path, '0', item.mode, item.size);
            // Here the zeros are built in memory at their full size.
            output += item.kind == Kind::file ? item.data : std::string(static_cast<size_t>(item.size), '\0');
            padToBlock(output);
            break;
        case Kind::hardlink: {
            // The pax "size" record is what makes readers take the link's data.
            const std::string record = "size=" + std::to_string(item.size) + "\n";
            // A pax record's length counts its own digits. The first guess assumes two:
            // "size=4096\n" is 10 bytes, and 10 + 3 gives "13 size=4096\n", which is 13 bytes. If
            // the guessed length has three digits, the line comes out one longer, so it is rebuilt
            // with +4.
            std::string line = std::to_string(record.size() + 3) + " " + record;
            if (line.size() != record.size() + 3)
                line = std::to_string(record.size() + 4) + " " + record;
            output +=
                ustarHeader("PaxHeader/" + item.path, 'x', 0644, static_cast<std::int64_t>(line.size()));
            output += line;
            padToBlock(output);
            output += ustarHeader(item.path, '1', item.mode, 0, item.data);
            // The link header declares size 0, but item.size zeros follow anyway, sized by the
            // preceding pax record.
            output.append(static_cast<size_t>(item.size), '\0');
            padToBlock(output);
            break;
        }
        }
    }
    // Two 512-byte zero blocks mark the end of the archive.
    output.append(1024, '\0');
    return output;
}
