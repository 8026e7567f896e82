// SPDX-License-Identifier: GPL-3.0-or-later
#include "SacrificialParent.h"

#include "core/keyboardlock/KeyboardLock.h"
#include "platform/fake/KeyboardLockFakes.h"
#include "platform/linux/QProcessStarter.h"
#include "platform/linux/QtScheduler.h"
#include "platform/linux/SystemClock.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <QCoreApplication>
#include <QTimer>

namespace {

// Flushes after each line because the test reads these reports from a pipe as they come.
void say(const char* format, long long value) {
    std::printf(format, value);
    std::fflush(stdout);
}

} // namespace

int runSacrificialParent(int argc, char* argv[]) {
    std::signal(SIGPIPE, SIG_IGN);
    QCoreApplication app(argc, argv);
    // argv[1] is the mode switch, so argv[2] names the mode; no mode returns 2 and a refused lock
    // returns 3.
    if (argc < 3)
        return 2;
    const bool exitEarly = std::strcmp(argv[2], "exit-early") == 0;
    // exit-early locks for 300 s so the lock is still in force when the process leaves a second
    // later.
    const double seconds = exitEarly ? 300 : (argc > 3 ? std::atof(argv[3]) : 1);
    const double silenceLimit =
        !exitEarly && argc > 4 ? std::atof(argv[4]) : KeyboardLock::helperSilenceLimit;

    SystemClock clock;
    QtScheduler scheduler;
    QProcessStarter processes;
    FakeKeyCovers covers;
    FakeKeyMonitor keys;
    FakeSessionEvents session;
    FakeDisplayInhibitor display;
    FakeActiveWindow activeWindow;
    // Real process starter, clock and scheduler with faked screen, key and session pieces, so the
    // helper and its heartbeats are real.
    KeyboardLockServices services{processes, covers, keys, session, display, activeWindow};
    KeyboardLock lock(clock, scheduler, &services);
    lock.setHelperSilenceLimit(silenceLimit);

    processes.onStarted = [](qint64 pid) { say("helper %lld\n", pid); };
    processes.onFinished = [](qint64, int status) {
        // The helper's exit ends the event loop, so exec() returns 0 and the parent exits cleanly.
        say("helper-exit %lld\n", status);
        QCoreApplication::exit(0);
    };
    lock.onUnlock = [] {
        std::puts("unlocked");
        std::fflush(stdout);
    };

    lock.lock(seconds);
    if (!lock.isLocked())
        return 3;
    if (exitEarly) {
        // Gone without a word to the helper, as after a crash.
        QTimer::singleShot(1000, [] { std::_Exit(0); });
    }
    return QCoreApplication::exec();
}
