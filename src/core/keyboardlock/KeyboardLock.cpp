// SPDX-License-Identifier: GPL-3.0-or-later
#include "KeyboardLock.h"

#include "platform/ActiveWindow.h"
#include "platform/DisplayInhibitor.h"
#include "platform/KeyCovers.h"
#include "platform/Log.h"
#include "platform/ProcessStarter.h"
#include "platform/SessionEvents.h"

#include <algorithm>
#include <cmath>

#include <QCoreApplication>
#include <QPointer>

namespace {

const QString helperFailure =
    QStringLiteral("Tobrin couldn't start its safety helper, so it didn't lock the keys.");
const QString inhibitReason = QStringLiteral("Keyboard is locked for cleaning");

} // namespace

// Without services no callbacks are set, and every later lock fails in startWatcher, which leaves
// the helper-failure problem.
KeyboardLock::KeyboardLock(Clock& clock, Scheduler& scheduler, const KeyboardLockServices* services,
                           QObject* parent)
    : QObject(parent), m_clock(clock), m_scheduler(scheduler), m_services(services) {
    if (!m_services)
        return;
    // Observed for the life of the model; each ends a running lock.
    QPointer<KeyboardLock> self(this);
    // Each callback holds a QPointer, so a call that arrives after the model is gone does nothing;
    // the destructor also clears all three.
    m_services->session.onEvent = [self](SessionEvent) {
        if (self)
            self->unlock();
    };
    m_services->covers.onScreensChanged = [self] {
        if (self)
            self->screensChanged();
    };
    m_services->covers.onShown = [self] {
        if (self)
            self->takeFocus();
    };
}

// onUnlock is cleared before unlock() so a lock that ends here calls nobody back; unlock() does
// nothing when no lock runs.
KeyboardLock::~KeyboardLock() {
    // The process is going away on purpose: tell the helper so it does not
    // take our silence for a hang, but call nobody back.
    onUnlock = nullptr;
    unlock();
    if (m_services) {
        m_services->session.onEvent = nullptr;
        m_services->covers.onScreensChanged = nullptr;
        m_services->covers.onShown = nullptr;
    }
}

// Zero when unlocked, and never negative: an end at 100 read at 103 gives 0, not -3.
double KeyboardLock::remaining(Instant at) const {
    if (!m_end)
        return 0;
    return std::max(0.0, *m_end - at);
}

// The helper answers each line with "ok" and exits quietly on "done"; when a read times out or
// input closes, it kills the process named by $1, but only while that process is still its parent.
QString KeyboardLock::helperScript(double silenceLimit) {
    // Each heartbeat is answered, so we know the helper is still there to guard us.
    return QStringLiteral("while read -r -t %1 line; do [ \"$line\" = done ] && exit 0; echo ok; done\n"
                          "[ \"$(ps -o ppid= -p $$ | tr -d ' ')\" = \"$1\" ] && kill -9 \"$1\"")
        .arg(QString::number(silenceLimit));
}

// With bash -c, the argument after the script becomes $0 (the name "tobrin-keys") and the next
// becomes $1, the parent's process id that the script checks and kills.
QStringList KeyboardLock::helperArguments(qint64 parentPid, double silenceLimit) {
    return {QStringLiteral("-c"), helperScript(silenceLimit), QStringLiteral("tobrin-keys"),
            QString::number(parentPid)};
}

// Asking again while locked is ignored. A problem left from an earlier attempt is cleared first,
// and the helper must be running before anything visible happens.
void KeyboardLock::lock(double seconds) {
    if (isLocked())
        return;
    if (!m_problem.isEmpty()) {
        m_problem.clear();
        emit changed();
    }
    if (!startWatcher()) {
        m_problem = helperFailure;
        emit changed();
        return;
    }

    m_ignored = 0;
    // The window that had focus is reactivated on unlock, and the screen layout is kept so
    // screensChanged can spot a change.
    m_previousWindow = m_services->activeWindow.current();
    m_lockedFrames = m_services->covers.screenFrames();

    // onLock runs before the covers appear and before the end is set.
    if (onLock)
        onLock();

    // Not a number gets the shortest lock rather than a lock that never ends.
    const double length = std::isnan(seconds) ? shortestLock : std::clamp(seconds, shortestLock, longestLock);
    m_total = length;
    m_end = m_clock.now() + length;

    m_services->display.hold(inhibitReason);
    m_services->covers.show();
    m_coversShown = true;

    QPointer<KeyboardLock> self(this);
    m_services->keyMonitor.install(
        [self](KeyEventKind kind, bool autoRepeat) { return self && self->consume(kind, autoRepeat); });

    takeFocus();
    // Every half second the heartbeat checks that the helper answered, tells it we are alive, and
    // ends the lock once the time is up.
    m_tick = m_scheduler.every(heartbeatPeriod, [self] {
        if (self)
            self->beat();
    });
    emit changed();
}

// The order matters: input stops being swallowed and the covers go first. The helper gets "done"
// before its input closes, so it exits instead of taking the closed input for a hang. changed()
// fires before onUnlock.
void KeyboardLock::unlock() {
    if (!isLocked())
        return;
    m_end.reset();
    m_total = 0;
    m_tick.cancel();
    m_services->keyMonitor.remove();
    // Hiding the covers also gives the keyboard back to everyone else.
    m_services->covers.hide();
    m_coversShown = false;

    send(QByteArrayLiteral("done\n"));
    if (m_watcher)
        m_watcher->closeInput();
    m_watcher.reset();

    m_services->display.release();
    if (m_previousWindow)
        m_services->activeWindow.activate(*m_previousWindow);
    m_previousWindow.reset();

    emit changed();
    if (onUnlock)
        onUnlock();
}

// Returns false with no services or when the helper cannot be started. Each newline in the
// helper's output answers one heartbeat, and the count never drops below zero.
bool KeyboardLock::startWatcher() {
    if (!m_services)
        return false;
    QPointer<KeyboardLock> self(this);
    ChildOutput output;
    output.onOutput = [self](const QByteArray& bytes) {
        if (self)
            self->m_unanswered = std::max(0, self->m_unanswered - int(bytes.count('\n')));
    };
    output.onEnded = [self](ChildEnd end) {
        if (self)
            self->watcherEnded(end);
    };
    m_unanswered = 0;
    m_watcher = m_services->processes.startHelper(
        QStringLiteral("/bin/bash"),
        helperArguments(QCoreApplication::applicationPid(), m_helperSilenceLimit), std::move(output));
    return m_watcher != nullptr;
}

// The watcher is dropped first, so the "done" that unlock() sends goes nowhere. A helper that
// failed to start leaves the failure message, set after unlock() because unlock() does not clear
// it.
void KeyboardLock::watcherEnded(ChildEnd end) {
    // Without its guard a lock must not go on: a hang from here on would leave the keyboard dead.
    m_watcher.reset();
    if (!isLocked())
        return;
    if (end == ChildEnd::failedToStart) {
        unlock();
        m_problem = helperFailure;
        emit changed();
        return;
    }
    systemLog(QStringLiteral("keyboard-lock safety helper ended during a lock; keys given back"));
    unlock();
}

void KeyboardLock::send(const QByteArray& line) {
    if (m_watcher)
        m_watcher->write(line);
}

// The limit is checked before the next heartbeat is sent. With no answers at all, the counter
// reaches 4 on the fourth beat, about 2 seconds in, and the fifth beat unlocks.
void KeyboardLock::beat() {
    if (m_unanswered >= unansweredHeartbeatLimit) {
        systemLog(QStringLiteral("keyboard-lock safety helper stopped answering; keys given back"));
        unlock();
        return;
    }
    ++m_unanswered;
    send(QByteArrayLiteral("ok\n"));
    if (remaining(m_clock.now()) <= 0) {
        unlock();
        return;
    }
    takeFocus();
}

// Nothing happens while the covers are hidden, and changed() fires only when the focus actually
// changes.
void KeyboardLock::takeFocus() {
    if (!m_coversShown)
        return;
    const bool focus = m_services->covers.takeFocus();
    if (focus == m_hasFocus)
        return;
    m_hasFocus = focus;
    emit changed();
}

// Returning true swallows every key event while locked. Only fresh presses are counted;
// auto-repeats and releases are not.
bool KeyboardLock::consume(KeyEventKind kind, bool autoRepeat) {
    if (!isLocked())
        return false;
    if (kind == KeyEventKind::press && !autoRepeat) {
        ++m_ignored;
        emit changed();
    }
    return true;
}

// Any change to the screen layout ends the lock, since the covers were laid out for the old
// frames.
void KeyboardLock::screensChanged() {
    if (!isLocked())
        return;
    if (m_services->covers.screenFrames() != m_lockedFrames)
        unlock();
}
