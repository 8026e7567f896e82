// SPDX-License-Identifier: GPL-3.0-or-later
#include "TemporaryFolder.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace tobrin::test {

TemporaryFolder::TemporaryFolder() {
    const char* base = std::getenv("TMPDIR");
    // An empty TMPDIR counts as unset; mkdtemp fills in the XXXXXX in place, and on failure m_path
    // stays empty, so isValid() is false.
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/tobrin-test-XXXXXX";
    if (mkdtemp(pattern.data()))
        m_path = pattern;
}

TemporaryFolder::~TemporaryFolder() {
    if (m_path.empty())
        return;
    std::error_code ignored;
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    std::filesystem::remove_all(m_path, ignored);
}

bool TemporaryFolder::writeFile(const std::string& name, const std::string& contents) const {
    std::ofstream file(filePath(name), std::ios::binary | std::ios::trunc);
    file << contents;
    // False when the file could not be opened or the write failed.
    return static_cast<bool>(file);
}

} // namespace tobrin::test
