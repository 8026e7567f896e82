// SPDX-License-Identifier: GPL-3.0-or-later
#include "DesktopSession.h"

#include "TemporaryFolder.h"

#include <sys/stat.h>

namespace tobrin::test {

ChildProcess::Options desktopOptions(const std::string& display, const TemporaryFolder& home,
                                     const std::string& busAddress) {
    const std::string run = home.filePath("run");
    mkdir(run.c_str(), 0700);
    ChildProcess::Options options;
    options.input = ChildProcess::Input::Null;
    options.captureError = false;
    options.environment = {
        {"DISPLAY", display},     {"QT_QPA_PLATFORM", "xcb"},
        {"HOME", home.path()},    {"XDG_CONFIG_HOME", home.filePath("config")},
        {"XDG_RUNTIME_DIR", run}, {"DBUS_SESSION_BUS_ADDRESS", busAddress},
    };
    return options;
}

} // namespace tobrin::test
