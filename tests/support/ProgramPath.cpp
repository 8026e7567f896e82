// SPDX-License-Identifier: GPL-3.0-or-later
#include "ProgramPath.h"

#include <cstdlib>
#include <string_view>

#include <unistd.h>

namespace tobrin::test {

// Tries each folder in order and returns the first executable match: with PATH
// /usr/local/bin:/usr/bin and program ls, /usr/local/bin/ls is tried first.
std::string onPath(const std::string& program) {
    const char* path = std::getenv("PATH");
    std::string_view folders = path ? path : "/usr/bin:/bin";
    while (!folders.empty()) {
        const std::size_t colon = folders.find(':');
        const std::string candidate = std::string(folders.substr(0, colon)) + "/" + program;
        if (access(candidate.c_str(), X_OK) == 0)
            return candidate;
        // The last folder has no colon after it, so the loop ends once it has been tried.
        folders = colon == std::string_view::npos ? std::string_view() : folders.substr(colon + 1);
    }
    return {};
}

} // namespace tobrin::test
