// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include <sys/mount.h>

// A tmpfs of a few megabytes mounted on a fresh folder, for what a full disk
// does to the files of an update. Mounting needs privileges a test machine may
// not grant; `whyNot` then says so and the test skips.
class SmallDisk final {
public:
    SmallDisk(const std::string& path, const std::string& size) : m_path(path) {
        std::filesystem::create_directories(path);
        const std::string options = "size=" + size + ",mode=0755";
        if (mount("tobrin-test", path.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, options.c_str()) != 0) {
            m_whyNot = std::string("cannot mount a small tmpfs here: ") + std::strerror(errno);
            return;
        }
        m_mounted = true;
    }
    ~SmallDisk() {
        if (m_mounted)
            umount2(m_path.c_str(), MNT_DETACH);
    }
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;

    bool isMounted() const { return m_mounted; }
    const std::string& whyNot() const { return m_whyNot; }
    const std::string& path() const { return m_path; }

    // Writes filler until the disk takes no more.
    void fill() const {
        const std::string block(64 * 1024, 'f');
        FILE* file = std::fopen((m_path + "/filler").c_str(), "wb");
        if (!file)
            return;
        std::setvbuf(file, nullptr, _IONBF, 0);
        while (std::fwrite(block.data(), 1, block.size(), file) == block.size()) {
        }
        for (int i = 0; i < 1024 && std::fwrite(block.data(), 1, 1, file) == 1; ++i) {
        }
        std::fclose(file);
    }

private:
    std::string m_path;
    bool m_mounted = false;
    std::string m_whyNot;
};
