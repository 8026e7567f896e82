// SPDX-License-Identifier: GPL-3.0-or-later
#include "PulseQtMainloop.h"

#include <algorithm>
#include <cmath>

#include <QSocketNotifier>
#include <QTimer>

#include <pulse/rtclock.h>
#include <sys/time.h>

// libpulse marks instants on the monotonic clock by this bit in tv_usec
// (PA_TIMEVAL_RTCLOCK, which its public headers do not export); instants
// without it are wall-clock times.
constexpr suseconds_t monotonicFlag = suseconds_t(1) << 30;

// Shared by the three kinds of event: dead marks one libpulse has freed, so a notifier or timer
// signal still on its way calls nothing.
struct PulseQtMainloop::Event {
    virtual ~Event() = default;
    PulseQtMainloop* loop = nullptr;
    void* userdata = nullptr;
    bool dead = false;
};

// Named as libpulse's opaque type, so the pointers the API hands around are these objects
// themselves.
struct pa_io_event final : PulseQtMainloop::Event {
    int fd = -1;
    pa_io_event_cb_t callback = nullptr;
    pa_io_event_destroy_cb_t destroy = nullptr;
    std::unique_ptr<QSocketNotifier> readable;
    std::unique_ptr<QSocketNotifier> writable;

    // Input, hangup and error all wait on the read notifier, and its callback reports each of them
    // as PA_IO_EVENT_INPUT.
    void enable(pa_io_event_flags_t events) {
        readable->setEnabled(events & (PA_IO_EVENT_INPUT | PA_IO_EVENT_HANGUP | PA_IO_EVENT_ERROR));
        writable->setEnabled(events & PA_IO_EVENT_OUTPUT);
    }
};

struct pa_time_event final : PulseQtMainloop::Event {
    pa_time_event_cb_t callback = nullptr;
    pa_time_event_destroy_cb_t destroy = nullptr;
    timeval due{};
    QTimer timer;

    void arm(const timeval* when) {
        // Stopping first makes a restart replace the old time; a null time leaves the event
        // disarmed.
        timer.stop();
        if (!when)
            return;
        // due keeps the time exactly as libpulse gave it, flag included, for the callback; only
        // the copy loses the flag.
        due = *when;
        timeval at = *when;
        pa_usec_t now = 0;
        // The flag picks the clock to compare against: the monotonic one through pa_rtclock_now,
        // otherwise the wall clock, both in microseconds.
        if (at.tv_usec & monotonicFlag) {
            at.tv_usec &= ~monotonicFlag;
            now = pa_rtclock_now();
        } else {
            timeval wall{};
            gettimeofday(&wall, nullptr);
            now = pa_usec_t(wall.tv_sec) * 1000000 + pa_usec_t(wall.tv_usec);
        }
        const pa_usec_t target = pa_usec_t(at.tv_sec) * 1000000 + pa_usec_t(at.tv_usec);
        // Rounded up so the timer never fires early: 2500 microseconds ahead waits 3 ms; a time
        // already past fires on the next pass, and the cap keeps the count within int.
        const double milliseconds = target > now ? std::ceil(double(target - now) / 1000) : 0;
        timer.start(static_cast<int>(std::min(milliseconds, 1e9)));
    }
};

// Not single-shot, so while enabled the callback runs on every pass of the event loop.
struct pa_defer_event final : PulseQtMainloop::Event {
    pa_defer_event_cb_t callback = nullptr;
    pa_defer_event_destroy_cb_t destroy = nullptr;
    // A zero-time timer fires once per pass of the event loop, which is
    // exactly how often an enabled deferred event runs.
    QTimer timer;
};

namespace {

// The API's userdata is set to the loop in the constructor.
PulseQtMainloop* loopOf(pa_mainloop_api* api) {
    return static_cast<PulseQtMainloop*>(api->userdata);
}

} // namespace

PulseQtMainloop::PulseQtMainloop(QObject* parent) : QObject(parent) {
    m_api.userdata = this;

    m_api.io_new = [](pa_mainloop_api* api, int fd, pa_io_event_flags_t events, pa_io_event_cb_t callback,
                      void* userdata) -> pa_io_event* {
        PulseQtMainloop* loop = loopOf(api);
        // m_events owns the event; the raw pointer libpulse holds stays valid until reap.
        auto event = std::make_unique<pa_io_event>();
        pa_io_event* e = event.get();
        e->loop = loop;
        e->fd = fd;
        e->callback = callback;
        e->userdata = userdata;
        // A QSocketNotifier watches one direction, so reading and writing get one each, switched
        // by enable.
        e->readable = std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Read);
        e->writable = std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Write);
        // The loop is the connection's context object, so no handler outlives the loop; the dead
        // check skips activations after io_free.
        QObject::connect(e->readable.get(), &QSocketNotifier::activated, loop, [e] {
            if (!e->dead)
                e->callback(e->loop->api(), e, e->fd, PA_IO_EVENT_INPUT, e->userdata);
        });
        QObject::connect(e->writable.get(), &QSocketNotifier::activated, loop, [e] {
            if (!e->dead)
                e->callback(e->loop->api(), e, e->fd, PA_IO_EVENT_OUTPUT, e->userdata);
        });
        e->enable(events);
        loop->m_events.push_back(std::move(event));
        return e;
    };
    m_api.io_enable = [](pa_io_event* e, pa_io_event_flags_t events) {
        if (!e->dead)
            e->enable(events);
    };
    // The notifiers go off at once and libpulse's destroy callback runs now; the memory waits for
    // reap, so freeing from inside its own callback is allowed.
    m_api.io_free = [](pa_io_event* e) {
        e->readable->setEnabled(false);
        e->writable->setEnabled(false);
        if (e->destroy)
            e->destroy(e->loop->api(), e, e->userdata);
        e->loop->bury(e);
    };
    m_api.io_set_destroy = [](pa_io_event* e, pa_io_event_destroy_cb_t destroy) { e->destroy = destroy; };

    m_api.time_new = [](pa_mainloop_api* api, const timeval* when, pa_time_event_cb_t callback,
                        void* userdata) -> pa_time_event* {
        PulseQtMainloop* loop = loopOf(api);
        auto event = std::make_unique<pa_time_event>();
        pa_time_event* e = event.get();
        e->loop = loop;
        e->callback = callback;
        e->userdata = userdata;
        e->timer.setSingleShot(true);
        e->timer.setTimerType(Qt::PreciseTimer);
        // The callback gets the stored due time, not the current time.
        QObject::connect(&e->timer, &QTimer::timeout, loop, [e] {
            if (!e->dead)
                e->callback(e->loop->api(), e, &e->due, e->userdata);
        });
        e->arm(when);
        loop->m_events.push_back(std::move(event));
        return e;
    };
    m_api.time_restart = [](pa_time_event* e, const timeval* when) {
        if (!e->dead)
            e->arm(when);
    };
    m_api.time_free = [](pa_time_event* e) {
        e->timer.stop();
        if (e->destroy)
            e->destroy(e->loop->api(), e, e->userdata);
        e->loop->bury(e);
    };
    m_api.time_set_destroy = [](pa_time_event* e, pa_time_event_destroy_cb_t destroy) {
        e->destroy = destroy;
    };

    m_api.defer_new = [](pa_mainloop_api* api, pa_defer_event_cb_t callback,
                         void* userdata) -> pa_defer_event* {
        PulseQtMainloop* loop = loopOf(api);
        auto event = std::make_unique<pa_defer_event>();
        pa_defer_event* e = event.get();
        e->loop = loop;
        e->callback = callback;
        e->userdata = userdata;
        e->timer.setInterval(0);
        QObject::connect(&e->timer, &QTimer::timeout, loop, [e] {
            if (!e->dead)
                e->callback(e->loop->api(), e, e->userdata);
        });
        // A deferred event starts enabled and runs on each pass until libpulse disables it.
        e->timer.start();
        loop->m_events.push_back(std::move(event));
        return e;
    };
    m_api.defer_enable = [](pa_defer_event* e, int enabled) {
        if (e->dead)
            return;
        if (enabled)
            e->timer.start();
        else
            e->timer.stop();
    };
    m_api.defer_free = [](pa_defer_event* e) {
        e->timer.stop();
        if (e->destroy)
            e->destroy(e->loop->api(), e, e->userdata);
        e->loop->bury(e);
    };
    m_api.defer_set_destroy = [](pa_defer_event* e, pa_defer_event_destroy_cb_t destroy) {
        e->destroy = destroy;
    };

    // The loop is Qt's, and only Qt ends it.
    m_api.quit = [](pa_mainloop_api*, int) {};
}

PulseQtMainloop::~PulseQtMainloop() = default;

// However many events die in one pass, a single reap is queued.
void PulseQtMainloop::bury(Event* event) {
    event->dead = true;
    if (m_reapPending)
        return;
    m_reapPending = true;
    QTimer::singleShot(0, this, [this] { reap(); });
}

void PulseQtMainloop::reap() {
    m_reapPending = false;
    // Erasing destroys each dead event together with its notifiers or timer.
    std::erase_if(m_events, [](const std::unique_ptr<Event>& event) { return event->dead; });
}
