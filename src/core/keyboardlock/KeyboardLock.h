// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/Clock.h"
#include "platform/KeyMonitor.h"
#include "platform/KeyboardLockServices.h"
#include "platform/Scheduler.h"

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include <QObject>
#include <QRect>
#include <QString>
#include <QStringList>

class PipedProcess;
enum class ChildEnd;

// Locks the keyboard for a short while so the user can wipe it: covers fill
// every screen, key presses are swallowed and counted, and the pointer keeps
// working. A separate shell process kills us if we stop sending heartbeats,
// so a hung application never leaves the user without a keyboard.
class KeyboardLock final : public QObject {
    Q_OBJECT

public:
    static constexpr double shortestLock = 1;
    static constexpr double longestLock = 300;
    static constexpr double heartbeatPeriod = 0.5;
    // How long the helper waits for a heartbeat before it takes us for hung.
    static constexpr double helperSilenceLimit = 5;
    // The helper answers each heartbeat at once; after this many unanswered ones it is taken for
    // stopped, and the lock ends rather than go on unguarded.
    static constexpr int unansweredHeartbeatLimit = 4;

    // Without services every lock is refused as if the helper could not start.
    KeyboardLock(Clock& clock, Scheduler& scheduler, const KeyboardLockServices* services,
                 QObject* parent = nullptr);
    ~KeyboardLock() override;

    std::optional<Instant> end() const { return m_end; }
    double total() const { return m_total; }
    QString problem() const { return m_problem; }
    int ignored() const { return m_ignored; }
    bool hasFocus() const { return m_hasFocus; }
    const std::vector<QRect>& lockedFrames() const { return m_lockedFrames; }

    bool isLocked() const { return m_end.has_value(); }
    double remaining(Instant at) const;

    void lock(double seconds);
    void unlock();

    // Only the helper's own tests shorten its wait, so they need not sit
    // through the full limit; it applies from the next lock.
    void setHelperSilenceLimit(double seconds) { m_helperSilenceLimit = seconds; }

    // The watchdog the lock runs beside the application: bash with this script,
    // named "tobrin-keys", given our process id.
    static QString helperScript(double silenceLimit);
    static QStringList helperArguments(qint64 parentPid, double silenceLimit);

    std::function<void()> onLock;
    std::function<void()> onUnlock;

signals:
    // Any of end, total, problem, ignored or hasFocus changed.
    void changed();

private:
    bool startWatcher();
    void watcherEnded(ChildEnd end);
    void beat();
    void takeFocus();
    bool consume(KeyEventKind kind, bool autoRepeat);
    void screensChanged();
    void send(const QByteArray& line);

    Clock& m_clock;
    Scheduler& m_scheduler;
    const KeyboardLockServices* m_services;
    double m_helperSilenceLimit = helperSilenceLimit;

    std::optional<Instant> m_end;
    double m_total = 0;
    QString m_problem;
    int m_ignored = 0;
    bool m_hasFocus = true;
    std::vector<QRect> m_lockedFrames;
    TaskHandle m_tick;
    std::unique_ptr<PipedProcess> m_watcher;
    // Heartbeats sent to the helper and not yet answered.
    int m_unanswered = 0;
    std::optional<std::uintptr_t> m_previousWindow;
    bool m_coversShown = false;
};
