// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Builds update archives in memory, the good and the malicious, with the
// same library that unpacks them.
class ArchiveBuilder final {
public:
    enum class Format {
        tarZstd,
        zip,
        // Plain pax written by hand, for what the library's writer never
        // makes: a hard link that carries data of its own.
        handWrittenPax,
    };

    explicit ArchiveBuilder(Format format = Format::tarZstd) : m_format(format) {}

    ArchiveBuilder& file(const std::string& path, const std::string& contents, int mode = 0644);
    // Zeros of this size; with `declared` false the header leaves the size
    // open (zip streams it), so only the bytes tell.
    ArchiveBuilder& zeros(const std::string& path, std::int64_t size, bool declared = true);
    ArchiveBuilder& directory(const std::string& path);
    ArchiveBuilder& symlink(const std::string& path, const std::string& target);
    // With `carriedBytes`, only in the hand-written format, the link entry
    // brings that many zeros of its own.
    ArchiveBuilder& hardlink(const std::string& path, const std::string& target,
                             std::int64_t carriedBytes = 0);
    ArchiveBuilder& device(const std::string& path);

    // A bundle folder "Tobrin" with a manifest, a main program (the given
    // bytes) and the bridge files.
    ArchiveBuilder& bundle(const std::string& manifestJson, const std::string& program);

    std::string bytes() const;

    static std::string manifest(const std::string& identifier, const std::string& shortVersion,
                                const std::string& version);

private:
    std::string handWritten() const;

    enum class Kind { file, zeros, directory, symlink, hardlink, device };
    struct Entry {
        Kind kind;
        std::string path;
        std::string data; // contents, or the link target
        std::int64_t size = 0;
        int mode = 0644;
        bool declared = true;
    };

    Format m_format;
    std::vector<Entry> m_entries;
};
