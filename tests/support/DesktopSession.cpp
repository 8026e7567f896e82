// SPDX-License-Identifier: GPL-3.0-or-later
#include "DesktopSession.h"

#include "TemporaryFolder.h"

#include <fstream>
#include <sstream>

#include <sys/stat.h>

namespace tobrin::test {

void markReturningUser(const TemporaryFolder& home) {
    mkdir(home.filePath("config").c_str(), 0700);
    mkdir(home.filePath("config/tobrin").c_str(), 0700);
    const std::string name = "config/tobrin/tobrin.conf";
    std::ostringstream contents;
    // A missing settings file reads as empty text.
    contents << std::ifstream(home.filePath(name)).rdbuf();
    std::string text = contents.str();
    // Any existing pointerHintShown line is kept as it is, even a false one, so a test's own value
    // wins.
    if (text.find("pointerHintShown=") != std::string::npos)
        return;
    const std::string section = "[General]\n";
    const std::string line = "pointerHintShown=true\n";
    // The line goes right after the first [General] header, or a new [General] section goes first;
    // a file of [General] then volume=3 gets the new line between the two.
    const std::size_t at = text.find(section);
    if (at == std::string::npos)
        text = section + line + text;
    else
        text.insert(at + section.size(), line);
    home.writeFile(name, text);
}

ChildProcess::Options desktopOptions(const std::string& display, const TemporaryFolder& home,
                                     const std::string& busAddress) {
    const std::string run = home.filePath("run");
    // The runtime folder is owner-only; mkdir's result is not checked, so an existing folder is
    // fine.
    mkdir(run.c_str(), 0700);
    markReturningUser(home);
    ChildProcess::Options options;
    options.input = ChildProcess::Input::Null;
    options.captureError = false;
    // QT_QPA_PLATFORM=xcb makes Qt use the X server that DISPLAY names.
    options.environment = {
        {"DISPLAY", display},     {"QT_QPA_PLATFORM", "xcb"},
        {"HOME", home.path()},    {"XDG_CONFIG_HOME", home.filePath("config")},
        {"XDG_RUNTIME_DIR", run}, {"DBUS_SESSION_BUS_ADDRESS", busAddress},
    };
    return options;
}

} // namespace tobrin::test
