// SPDX-License-Identifier: GPL-3.0-or-later
#include "UpdateTestSupport.h"

#include "ChildProcess.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>

#include <sys/wait.h>

#ifndef TOBRIN_SIGN_UPDATE
#error "TOBRIN_SIGN_UPDATE names the signing tool"
#endif

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Standard input is null so the tool can never wait on it, and reading and exit are each bounded
// by 30 s. A start failure, signal death or nonzero exit status all give nullopt; otherwise every
// trailing line feed is stripped.
std::optional<std::string> runSignUpdate(const std::vector<std::string>& arguments) {
    tobrin::test::ChildProcess tool;
    tobrin::test::ChildProcess::Options options;
    options.input = tobrin::test::ChildProcess::Input::Null;
    if (!tool.start(TOBRIN_SIGN_UPDATE, arguments, options))
        return std::nullopt;
    std::string output = tool.readAllOutput(30s);
    const auto status = tool.waitForExit(30s);
    if (!status || !WIFEXITED(*status) || WEXITSTATUS(*status) != 0)
        return std::nullopt;
    while (!output.empty() && output.back() == '\n')
        output.pop_back();
    return output;
}

Signer::Signer(const std::string& folder, const std::string& name)
    : m_secretKeyPath(folder + "/" + name + ".key") {
    // The secret key goes to <folder>/<name>.key. If keygen fails, the public key stays empty and
    // isValid() reports false.
    m_publicKey = runSignUpdate({"keygen", m_secretKeyPath}).value_or(std::string());
}

std::string Signer::sign(const std::string& archivePath) const {
    return runSignUpdate({"sign", m_secretKeyPath, archivePath}).value_or(std::string());
}

std::string Signer::feed(const std::string& archivePath, const std::string& url, const std::string& version,
                         long long build) const {
    return runSignUpdate({"feed", m_secretKeyPath, archivePath, "--url", url, "--version", version, "--build",
                          std::to_string(build)})
        .value_or(std::string());
}

// Errors end the walk instead of throwing. Each entry maps its path relative to root to its
// permission bits and its type: link with its target, folder, file with its full contents, or
// other.
std::map<std::string, std::string> snapshotTree(const std::string& root, const std::string& excluded) {
    std::map<std::string, std::string> entries;
    std::error_code error;
    for (auto it = fs::recursive_directory_iterator(root, fs::directory_options::none, error);
         it != fs::recursive_directory_iterator(); it.increment(error)) {
        const fs::path& path = it->path();
        // The "/" suffix excludes only the folder and its children, so a sibling such as staging2
        // is still recorded. disable_recursion_pending keeps the walk out of the excluded folder.
        if (!excluded.empty() && (path == excluded || path.string().rfind(excluded + "/", 0) == 0)) {
            it.disable_recursion_pending();
            continue;
        }
        const fs::file_status status = it->symlink_status();
        std::string description = std::to_string(static_cast<int>(status.permissions())) + " ";
        if (fs::is_symlink(status))
            description += "link " + fs::read_symlink(path).string();
        else if (fs::is_directory(status))
            description += "folder";
        else if (fs::is_regular_file(status))
            description += "file " + readBinaryFile(path.string());
        else
            description += "other";
        entries[fs::relative(path, root).string()] = description;
    }
    return entries;
}

bool writeBinaryFile(const std::string& path, const std::string& contents) {
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file << contents;
    // False when the file could not be opened or the write failed.
    return static_cast<bool>(file);
}

// A missing or unreadable file gives an empty string.
std::string readBinaryFile(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}
