// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

// The maker's side of a release, done with the real sign-update tool.
class Signer final {
public:
    // A fresh key pair whose secret key lives in `folder`.
    Signer(const std::string& folder, const std::string& name);

    bool isValid() const { return !m_publicKey.empty(); }
    const std::string& publicKey() const { return m_publicKey; }

    std::string sign(const std::string& archivePath) const;
    // The feed JSON the tool writes for this archive.
    std::string feed(const std::string& archivePath, const std::string& url, const std::string& version,
                     long long build) const;

private:
    std::string m_secretKeyPath;
    std::string m_publicKey;
};

// Runs the tool and gives its standard output with the final line feed
// removed, or nothing when it failed.
std::optional<std::string> runSignUpdate(const std::vector<std::string>& arguments);

// Every file, folder and link under a folder (links not followed) with its
// type, permissions and contents, except what lies under `excluded`; two equal
// snapshots mean nothing there was written.
std::map<std::string, std::string> snapshotTree(const std::string& root, const std::string& excluded = {});

bool writeBinaryFile(const std::string& path, const std::string& contents);
std::string readBinaryFile(const std::string& path);
