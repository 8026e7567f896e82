// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <memory>
#include <vector>

#include <QObject>

#include <pulse/mainloop-api.h>

// libpulse's main-loop interface served by the Qt event loop: socket
// notifiers for its connections, timers for its time-outs, zero-time timers
// for its deferred work. Everything runs on the thread that owns this object,
// so no libpulse callback ever needs a lock.
class PulseQtMainloop final : public QObject {
    Q_OBJECT

public:
    explicit PulseQtMainloop(QObject* parent = nullptr);
    ~PulseQtMainloop() override;

    pa_mainloop_api* api() { return &m_api; }

    struct Event;

private:
    friend struct Event;
    // Events freed by libpulse go when control is back in the event loop, so
    // a callback may free its own event.
    void bury(Event* event);
    void reap();

    pa_mainloop_api m_api{};
    std::vector<std::unique_ptr<Event>> m_events;
    bool m_reapPending = false;
};
