// SPDX-License-Identifier: GPL-3.0-or-later
#include "X11LockChild.h"

#include "core/keyboardlock/KeyboardLock.h"
#include "core/state/NotchState.h"
#include "platform/fake/KeyboardLockFakes.h"
#include "platform/fake/MemorySettingsStore.h"
#include "platform/linux/QProcessStarter.h"
#include "platform/linux/QtKeyMonitor.h"
#include "platform/linux/QtScheduler.h"
#include "platform/linux/SystemClock.h"
#include "platform/linux/XcbActiveWindow.h"
#include "platform/linux/XcbKeyboardGrab.h"
#include "ui/keyboardlock/CoverWindows.h"

#include <csignal>
#include <cstdio>

#include <QApplication>
#include <QDeadlineTimer>
#include <QSocketNotifier>

#include <unistd.h>

namespace {

// Remembers whether the last grab worked, so "locked" is only said once the
// keyboard is really ours.
class WatchedGrab final : public KeyboardGrab {
public:
    // Stores the real grab's result before returning it, so the lock command can wait until the
    // keyboard is actually held.
    bool grab(std::uintptr_t window) override {
        held = real.grab(window);
        return held;
    }
    void release() override {
        held = false;
        real.release();
    }

    XcbKeyboardGrab real;
    bool held = false;
};

// Each answer is written as one line and flushed at once, because stdout into a pipe is buffered
// and the parent reads line by line.
void say(const QByteArray& line) {
    std::fputs(line.constData(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

} // namespace

// Builds a real lock on X: the system clock, Qt's scheduler, process starter, key monitor, active
// window and covers that grab through WatchedGrab. Only session events and the display inhibitor
// are the Fake classes.
int runX11LockChild(int argc, char* argv[]) {
    std::signal(SIGPIPE, SIG_IGN);
    // Forced to xcb, since the keyboard grab and active-window lookup work through X.
    qputenv("QT_QPA_PLATFORM", "xcb");
    QApplication app(argc, argv);

    SystemClock clock;
    QtScheduler scheduler;
    QProcessStarter processes;
    QtKeyMonitor keys;
    WatchedGrab grab;
    CoverWindows covers(grab);
    FakeSessionEvents session;
    FakeDisplayInhibitor display;
    XcbActiveWindow activeWindow;
    KeyboardLockServices services{processes, covers, keys, session, display, activeWindow};
    KeyboardLock lock(clock, scheduler, &services);
    MemorySettingsStore settings;
    NotchState state(settings, scheduler);
    // The covers are built before the lock, which takes them as a service. The model is handed to
    // them once the lock and state exist.
    covers.setModel(lock, clock, state);

    // pending keeps a partial line between reads. A read returning zero or less, meaning end of
    // input or an error, ends the event loop.
    QByteArray pending;
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, [&] {
        char buffer[256];
        const ssize_t count = ::read(STDIN_FILENO, buffer, sizeof buffer);
        if (count <= 0) {
            QCoreApplication::quit();
            return;
        }
        pending.append(buffer, count);
        // Handles every complete line in the buffer; text after the last newline waits for the
        // next read.
        for (int end = pending.indexOf('\n'); end >= 0; end = pending.indexOf('\n')) {
            const QByteArray line = pending.left(end).trimmed();
            pending.remove(0, end + 1);
            // mid(5) is the number after "lock ", so "lock 60" locks for 60 seconds. The grab may
            // only happen inside the event loop, so events are processed for up to five seconds
            // until held turns true.
            if (line.startsWith("lock ")) {
                lock.lock(line.mid(5).toDouble());
                const QDeadlineTimer deadline(5000);
                while (!grab.held && !deadline.hasExpired())
                    QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
                say(grab.held ? "locked" : "not-grabbed");
            } else if (line == "count") {
                say("ignored " + QByteArray::number(lock.ignored()));
            } else if (line == "unlock") {
                lock.unlock();
                say("unlocked");
            } else if (line == "quit") {
                // Any other line gets no answer.
                QCoreApplication::quit();
            }
        }
    });
    return QApplication::exec();
}
