// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

namespace tobrin::test {

// A fresh folder under $TMPDIR (or /tmp), removed with everything in it when the object goes.
class TemporaryFolder final {
public:
    TemporaryFolder();
    ~TemporaryFolder();
    TemporaryFolder(const TemporaryFolder&) = delete;
    TemporaryFolder& operator=(const TemporaryFolder&) = delete;

    bool isValid() const { return !m_path.empty(); }
    const std::string& path() const { return m_path; }
    std::string filePath(const std::string& name) const { return m_path + "/" + name; }

    bool writeFile(const std::string& name, const std::string& contents) const;

private:
    std::string m_path;
};

} // namespace tobrin::test
