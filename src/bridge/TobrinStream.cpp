// SPDX-License-Identifier: GPL-3.0-or-later
#include "Bridge.h"
#include "Record.h"

#include <csignal>
#include <cstdlib>

#include <unistd.h>

// The one export. Perl calls it as an XSUB, passing its interpreter and the sub's CV; they are
// declared so the call matches that convention and are otherwise of no use here.
// NOLINTNEXTLINE(readability-identifier-naming): the name is what the script looks up.
extern "C" __attribute__((visibility("default"))) void tobrin_stream(void* interpreter, void* routine) {
    (void)interpreter;
    (void)routine;
    // A reader that goes away must cost a failed write, not the process.
    std::signal(SIGPIPE, SIG_IGN);

    tobrin::bridge::Bridge bridge;
    if (!bridge.connect()) {
        tobrin::bridge::writeAll(STDERR_FILENO, "no session bus\n");
        std::exit(2);
    }
    if (!bridge.start())
        return;
    bridge.run();
}
