// SPDX-License-Identifier: GPL-3.0-or-later
#include "EdsCalendarSource.h"

// GLib's headers use `signals` as a field name, which Qt defines as a keyword.
#pragma push_macro("signals")
#undef signals
#include <libecal/libecal.h>
#pragma pop_macro("signals")

#include "platform/Log.h"
#include "platform/OutsideText.h"

#include <map>
#include <set>
#include <vector>

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QDateTime>
#include <QPointer>
#include <QTimeZone>

namespace {

// One GObjectPointer holds one reference, dropped when the pointer resets or is destroyed; a null
// pointer is skipped.
template <typename T> struct GObjectDeleter {
    void operator()(T* object) const {
        if (object)
            g_object_unref(object);
    }
};
template <typename T> using GObjectPointer = std::unique_ptr<T, GObjectDeleter<T>>;

// A null C string becomes an empty QString, so missing fields never crash a conversion.
QString textOf(const char* text) {
    return text ? QString::fromUtf8(text) : QString();
}

// The calendar every Evolution Data Server registry holds, as e_source_registry_ref_builtin_calendar names
// it.
constexpr const char* builtinCalendarUid = "system-calendar";

// g_error_matches is false for a null error, so a call that succeeded is never taken as cancelled.
bool wasCancelled(const GError* error) {
    return g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED);
}

QDate dateOf(ICalTime* time) {
    return QDate(i_cal_time_get_year(time), i_cal_time_get_month(time), i_cal_time_get_day(time));
}

// Server times come in the event's own zone, or without one (floating: local wall time).
Instant instantOf(ICalTime* time) {
    // A date-only value becomes local midnight of that day.
    if (i_cal_time_is_date(time))
        return static_cast<Instant>(dateOf(time).startOfDay().toSecsSinceEpoch());
    ICalTimezone* zone = i_cal_time_get_timezone(time);
    if (zone)
        return static_cast<Instant>(i_cal_time_as_timet_with_zone(time, zone));
    // The second is capped at 59 because QTime rejects a leap second; 23:59:60 becomes 23:59:59.
    const QDateTime local(dateOf(time),
                          QTime(i_cal_time_get_hour(time), i_cal_time_get_minute(time),
                                std::min(i_cal_time_get_second(time), 59)),
                          Qt::LocalTime);
    return static_cast<Instant>(local.toSecsSinceEpoch());
}

} // namespace

// Held through a shared_ptr, so asynchronous callbacks can hold weak pointers to it and find out
// whether the source is gone before they touch it.
struct EdsCalendarSource::Private {
    // fetching and again allow at most one occurrence fetch per calendar at a time; again records
    // that a change arrived while a fetch was running.
    struct Calendar {
        QString uid;
        QString name;
        QString color;
        GObjectPointer<ECalClient> client;
        GObjectPointer<ECalClientView> view;
        std::vector<CalendarEvent> events;
        bool fetching = false;
        bool again = false;
    };

    // What an asynchronous call needs to find its way back, or to learn the source is gone.
    // The occurrences of a one-off question, gathered from every calendar.
    struct Question {
        // pending starts at the number of calendars asked and counts down as each one answers; the
        // answer runs only if context still exists when it reaches zero.
        int pending = 0;
        std::vector<CalendarEvent> found;
        QPointer<QObject> context;
        std::function<void(std::vector<CalendarEvent>)> answer;
    };

    // One Call is made with new for each asynchronous call and passed as its user data; the
    // callback that finishes the call takes ownership and frees it.
    struct Call {
        std::weak_ptr<Private> owner;
        QString uid;
        std::vector<CalendarEvent> found;
        QString color;
        QString name;
        std::shared_ptr<Question> question;
        // Beside each found occurrence: whether it was expanded from a series' rule.
        std::vector<bool> fromSeries;
        // Series and days that changed occurrences name, by their RECURRENCE-ID.
        std::set<std::pair<QString, qint64>> replacedDays;
    };

    // A QPointer, because a callback that locked Private can keep it alive after EdsCalendarSource
    // is destroyed; signals are then not emitted.
    QPointer<EdsCalendarSource> source;
    State state = State::idle;
    // Created in start(); cancelling it in the destructor makes pending library calls finish with
    // a cancelled error, which every callback treats as a quiet stop.
    GCancellable* cancellable = nullptr;
    GObjectPointer<ESourceRegistry> registry;
    std::map<QString, Calendar> calendars;
    // Counts connects that started but have not reached clientReady; busy() reports true while it
    // is above zero.
    int connecting = 0;
    // The range that is fetched and watched; moveWindow and start() extend the requested span by
    // windowBefore and windowAfter.
    Instant windowFrom = 0;
    Instant windowTo = 0;
    // Null when libical has no built-in zone for the system's zone id; clients then keep their own
    // default.
    ICalTimezone* localZone = nullptr;
    std::vector<gulong> registryHandlers;

    // Signal handlers were connected with the raw Private pointer as data, so they are
    // disconnected by that pointer before the views, clients and registry are released by their
    // members.
    ~Private() {
        if (cancellable) {
            g_cancellable_cancel(cancellable);
            g_object_unref(cancellable);
        }
        for (auto& [uid, calendar] : calendars) {
            if (calendar.view) {
                g_signal_handlers_disconnect_matched(calendar.view.get(), G_SIGNAL_MATCH_DATA, 0, 0, nullptr,
                                                     nullptr, this);
                e_cal_client_view_stop(calendar.view.get(), nullptr);
            }
        }
        if (registry)
            g_signal_handlers_disconnect_matched(registry.get(), G_SIGNAL_MATCH_DATA, 0, 0, nullptr, nullptr,
                                                 this);
    }

    // The Call carries weakSelf, so weakSelf must be set before the first call(); if it were not,
    // every result would be thrown away as if the owner were gone.
    Call* call(const QString& uid = {}) { return new Call{weakSelf, uid, {}, {}, {}, {}, {}, {}}; }
    std::weak_ptr<Private> weakSelf;

    void failed(const QString& what, const GError* error) {
        systemLog(QStringLiteral("%1: %2").arg(what, error ? textOf(error->message) : QString()));
    }

    void becomeUnavailable() {
        state = State::unavailable;
        if (source)
            emit source->availabilityChanged(false);
    }

    void changed() {
        if (source)
            emit source->changed();
    }

    static void registryReady(GObject*, GAsyncResult* result, gpointer data) {
        // Ownership of the Call is taken first, so it is freed on every return path below.
        std::unique_ptr<Call> call(static_cast<Call*>(data));
        GError* error = nullptr;
        ESourceRegistry* registry = e_source_registry_new_finish(result, &error);
        const std::shared_ptr<Private> self = call->owner.lock();
        // If the source is gone or the call was cancelled, the new registry reference is dropped
        // and nothing is reported.
        if (!self || wasCancelled(error)) {
            g_clear_error(&error);
            if (registry)
                g_object_unref(registry);
            return;
        }
        if (!registry) {
            self->failed(QStringLiteral("calendar server cannot be reached"), error);
            g_clear_error(&error);
            self->becomeUnavailable();
            return;
        }
        self->registry.reset(registry);
        // Without the server on the bus the registry still comes up, empty and
        // without its built-in calendar. The library's own accessor for that
        // calendar asserts it exists, so it is looked up by its fixed name.
        ESource* builtin = e_source_registry_ref_source(registry, builtinCalendarUid);
        if (!builtin) {
            self->becomeUnavailable();
            return;
        }
        // Only the lookup result matters, so the reference it returned is released straight away.
        g_object_unref(builtin);
        self->state = State::ready;
        if (self->source)
            emit self->source->availabilityChanged(true);
        // Calendars added or enabled later go through the same open() as those listed now;
        // calendars removed or disabled go through sourceWent.
        for (const char* signal : {"source-added", "source-enabled"})
            self->registryHandlers.push_back(
                g_signal_connect(registry, signal, G_CALLBACK(&Private::sourceAppeared), self.get()));
        for (const char* signal : {"source-removed", "source-disabled"})
            self->registryHandlers.push_back(
                g_signal_connect(registry, signal, G_CALLBACK(&Private::sourceWent), self.get()));
        GList* sources = e_source_registry_list_enabled(registry, E_SOURCE_EXTENSION_CALENDAR);
        for (GList* item = sources; item; item = item->next)
            self->open(E_SOURCE(item->data));
        // The list and the references it holds are released only after open() has started a
        // connect for every listed calendar.
        g_list_free_full(sources, g_object_unref);
        // With no calendars and none connecting, no fetch will ever end with changed, so it is
        // emitted here for listeners waiting on the first result.
        if (self->calendars.empty() && self->connecting == 0)
            self->changed();
    }

    static void sourceAppeared(ESourceRegistry* registry, ESource* source, gpointer data) {
        auto* self = static_cast<Private*>(data);
        // open() ignores a UID that is already known, so a source that is both added and enabled
        // is opened once.
        if (e_source_has_extension(source, E_SOURCE_EXTENSION_CALENDAR) &&
            e_source_registry_check_enabled(registry, source))
            self->open(source);
    }

    static void sourceWent(ESourceRegistry*, ESource* source, gpointer data) {
        auto* self = static_cast<Private*>(data);
        const auto found = self->calendars.find(textOf(e_source_get_uid(source)));
        if (found == self->calendars.end())
            return;
        // The view's handlers are disconnected and the view is stopped before the entry is erased,
        // so viewChanged cannot reach a calendar that is gone; a fetch still running finds no
        // entry and its result is dropped.
        if (found->second.view) {
            g_signal_handlers_disconnect_matched(found->second.view.get(), G_SIGNAL_MATCH_DATA, 0, 0, nullptr,
                                                 nullptr, self);
            e_cal_client_view_stop(found->second.view.get(), nullptr);
        }
        self->calendars.erase(found);
        self->changed();
    }

    void open(ESource* source) {
        const QString uid = textOf(e_source_get_uid(source));
        // A calendar that is already open is not opened a second time.
        if (calendars.contains(uid))
            return;
        auto* extension =
            static_cast<ESourceSelectable*>(e_source_get_extension(source, E_SOURCE_EXTENSION_CALENDAR));
        gchar* color = e_source_selectable_dup_color(extension);
        Call* pending = call(uid);
        pending->color = textOf(color);
        pending->name = textOf(e_source_get_display_name(source));
        g_free(color);
        // Decremented in clientReady only while the owner is alive and the call was not cancelled.
        ++connecting;
        // A local calendar never reports itself connected: waiting for that would
        // hang (0) or cost the whole wait on every start.
        e_cal_client_connect(source, E_CAL_CLIENT_SOURCE_TYPE_EVENTS, static_cast<guint32>(-1), cancellable,
                             &Private::clientReady, pending);
    }

    static void clientReady(GObject*, GAsyncResult* result, gpointer data) {
        std::unique_ptr<Call> call(static_cast<Call*>(data));
        GError* error = nullptr;
        EClient* client = e_cal_client_connect_finish(result, &error);
        const std::shared_ptr<Private> self = call->owner.lock();
        if (!self || wasCancelled(error)) {
            g_clear_error(&error);
            if (client)
                g_object_unref(client);
            return;
        }
        --self->connecting;
        // A calendar that fails to open is left out, and changed is still emitted so listeners can
        // read what the other calendars have.
        if (!client) {
            self->failed(QStringLiteral("calendar %1 cannot be opened").arg(call->uid), error);
            g_clear_error(&error);
            self->changed();
            return;
        }
        // operator[] creates the entry under the UID the connect was started for.
        Calendar& calendar = self->calendars[call->uid];
        calendar.uid = call->uid;
        calendar.color = call->color;
        calendar.name = call->name;
        calendar.client.reset(E_CAL_CLIENT(client));
        // Set as the client's default zone, so the server reads floating times in it.
        if (self->localZone)
            e_cal_client_set_default_timezone(calendar.client.get(), self->localZone);
        // The view is set up to hear about later changes, and the fetch loads what is there now.
        self->watch(calendar);
        self->fetch(calendar);
    }

    QByteArray rangeQuery() const {
        // Both ends of the window are written as ISO dates for the server's S-expression query;
        // the glib strings are freed once they are copied into the query.
        gchar* from = isodate_from_time_t(static_cast<time_t>(windowFrom));
        gchar* to = isodate_from_time_t(static_cast<time_t>(windowTo));
        const QByteArray query = QByteArrayLiteral("(occur-in-time-range? (make-time \"") + from +
                                 "\") (make-time \"" + to + "\"))";
        g_free(from);
        g_free(to);
        return query;
    }

    // The old view is stopped and disconnected before a new one is requested, so one calendar
    // never has two views calling viewChanged.
    void watch(Calendar& calendar) {
        if (calendar.view) {
            g_signal_handlers_disconnect_matched(calendar.view.get(), G_SIGNAL_MATCH_DATA, 0, 0, nullptr,
                                                 nullptr, this);
            e_cal_client_view_stop(calendar.view.get(), nullptr);
            calendar.view.reset();
        }
        e_cal_client_get_view(calendar.client.get(), rangeQuery().constData(), cancellable,
                              &Private::viewReady, call(calendar.uid));
    }

    static void viewReady(GObject* client, GAsyncResult* result, gpointer data) {
        std::unique_ptr<Call> call(static_cast<Call*>(data));
        GError* error = nullptr;
        ECalClientView* view = nullptr;
        const bool done = e_cal_client_get_view_finish(E_CAL_CLIENT(client), result, &view, &error);
        const std::shared_ptr<Private> self = call->owner.lock();
        // A failure that is not a cancellation and happens while the owner exists is logged; every
        // failure drops any view that was returned.
        if (!self || !done || wasCancelled(error)) {
            if (self && !wasCancelled(error))
                self->failed(QStringLiteral("calendar %1 cannot be watched").arg(call->uid), error);
            g_clear_error(&error);
            if (view)
                g_object_unref(view);
            return;
        }
        const auto found = self->calendars.find(call->uid);
        // The calendar may have been removed while its view was being made; the view is then
        // released.
        if (found == self->calendars.end()) {
            g_object_unref(view);
            return;
        }
        found->second.view.reset(view);
        // The occurrences are fetched on their own; the view only says when to fetch again.
        e_cal_client_view_set_flags(view, E_CAL_CLIENT_VIEW_FLAGS_NONE, nullptr);
        for (const char* signal : {"objects-added", "objects-modified", "objects-removed"})
            g_signal_connect(view, signal, G_CALLBACK(&Private::viewChanged), self.get());
        e_cal_client_view_start(view, &error);
        if (error) {
            self->failed(QStringLiteral("calendar %1 cannot be watched").arg(call->uid), error);
            g_clear_error(&error);
        }
    }

    // The changed objects are ignored: any add, change or removal fetches the whole window of that
    // calendar again.
    static void viewChanged(ECalClientView* view, gpointer, gpointer data) {
        auto* self = static_cast<Private*>(data);
        for (auto& [uid, calendar] : self->calendars) {
            if (calendar.view.get() == view)
                self->fetch(calendar);
        }
    }

    void fetch(Calendar& calendar) {
        // Fetches are merged: three changes during one fetch set again three times and lead to
        // exactly one further fetch.
        if (calendar.fetching) {
            calendar.again = true;
            return;
        }
        calendar.fetching = true;
        calendar.again = false;
        Call* pending = call(calendar.uid);
        pending->color = calendar.color;
        pending->name = calendar.name;
        e_cal_client_generate_instances(calendar.client.get(), static_cast<time_t>(windowFrom),
                                        static_cast<time_t>(windowTo), cancellable, &Private::instanceFound,
                                        pending, &Private::instancesDone);
    }

    static gboolean instanceFound(ICalComponent* component, ICalTime* start, ICalTime* end, gpointer data,
                                  GCancellable*, GError**) {
        // Called for each occurrence, with the Call as data; returning TRUE keeps generation
        // going.
        auto* call = static_cast<Call*>(data);
        const bool fromSeries = e_cal_util_component_has_recurrences(component);
        // A detached occurrence without a rule of its own records its series UID and the day its
        // RECURRENCE-ID names, read in its own fields without converting zones.
        if (!fromSeries && e_cal_util_component_is_instance(component)) {
            ICalTime* named = i_cal_component_get_recurrenceid(component);
            if (named) {
                call->replacedDays.insert(
                    {textOf(i_cal_component_get_uid(component)), dateOf(named).toJulianDay()});
                g_object_unref(named);
            }
        }
        // The replaced day is recorded before this check, so a cancelled moved occurrence still
        // hides the day it replaced.
        if (i_cal_component_get_status(component) == I_CAL_STATUS_CANCELLED)
            return TRUE;
        const bool allDay = i_cal_time_is_date(start);
        CalendarEvent event{textOf(i_cal_component_get_uid(component)),
                            OutsideText::clean(textOf(i_cal_component_get_summary(component))).trimmed(),
                            instantOf(start),
                            instantOf(end),
                            allDay,
                            call->color,
                            call->name};
        if (allDay && !i_cal_time_is_date(end)) {
            // An all-day end given as the last second of its day still ends at midnight.
            QDate last = dateOf(end);
            // An end of 23:59:59 on a day becomes midnight at the start of the next day; an end of
            // exactly 00:00:00 stays at midnight of its own day.
            if (i_cal_time_get_hour(end) || i_cal_time_get_minute(end) || i_cal_time_get_second(end))
                last = last.addDays(1);
            event.end = static_cast<Instant>(last.startOfDay().toSecsSinceEpoch());
        }
        // An end before the start is moved up to the start, so no event has negative length.
        if (event.end < event.start)
            event.end = event.start;
        // fromSeries is pushed next to found at the same index; dropReplacedDays relies on that
        // pairing.
        call->fromSeries.push_back(fromSeries);
        call->found.push_back(std::move(event));
        return TRUE;
    }

    // The server matches a changed occurrence to its series by instant, so an all-day
    // series moved by a date-time RECURRENCE-ID (Exchange writes midnight in its Windows
    // zone) keeps its original day beside the moved one. The day the RECURRENCE-ID reads
    // in its own zone is the one it replaces.
    static void dropReplacedDays(Call& call) {
        if (call.replacedDays.empty())
            return;
        std::vector<CalendarEvent> kept;
        // Each occurrence's day is read in local time; if series A is expanded all-day to days 10,
        // 11 and 12 and an instance of A names day 11, the expanded day 11 is dropped and the
        // moved instance is kept.
        for (size_t i = 0; i < call.found.size(); ++i) {
            CalendarEvent& event = call.found[i];
            const qint64 day =
                QDateTime::fromSecsSinceEpoch(static_cast<qint64>(event.start)).date().toJulianDay();
            if (call.fromSeries[i] && event.allDay && call.replacedDays.contains({event.identifier, day}))
                continue;
            kept.push_back(std::move(event));
        }
        call.found = std::move(kept);
    }

    static void instancesDone(gpointer data) {
        auto* call = static_cast<Call*>(data);
        dropReplacedDays(*call);
        // A one-off question adds its occurrences to the shared Question; the owner is not
        // checked, because the answer goes to the asker and not to the cached events.
        if (call->question) {
            QMetaObject::invokeMethod(
                QCoreApplication::instance(),
                [call] {
                    std::unique_ptr<Call> owned(call);
                    Question& question = *owned->question;
                    for (CalendarEvent& event : owned->found)
                        question.found.push_back(std::move(event));
                    // With three calendars, pending goes 3, 2, 1, 0 and the last one answers with
                    // all the occurrences; if the context is gone, the answer is skipped and the
                    // Question is freed with the last Call.
                    if (--question.pending == 0 && question.context)
                        question.answer(std::move(question.found));
                },
                Qt::QueuedConnection);
            return;
        }
        // Hop to the main thread's next turn in any case: this may run inside the
        // server library's own completion.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [call] {
                std::unique_ptr<Call> owned(call);
                const std::shared_ptr<Private> self = owned->owner.lock();
                // If the source or this calendar is gone, the Call is freed here and its
                // occurrences are discarded.
                if (!self)
                    return;
                const auto found = self->calendars.find(owned->uid);
                if (found == self->calendars.end())
                    return;
                Calendar& calendar = found->second;
                calendar.fetching = false;
                calendar.events = std::move(owned->found);
                // A change that came in during the fetch starts another fetch here, in place of
                // changed; listeners are told once the latest fetch lands.
                if (calendar.again) {
                    self->fetch(calendar);
                    return;
                }
                self->changed();
            },
            Qt::QueuedConnection);
    }

    void ask(Instant from, Instant to, QObject* context,
             std::function<void(std::vector<CalendarEvent>)> answer) {
        // With no calendars the answer runs at once, synchronously, inside the caller.
        if (calendars.empty()) {
            answer({});
            return;
        }
        auto question = std::make_shared<Question>();
        question->pending = static_cast<int>(calendars.size());
        question->context = context;
        question->answer = std::move(answer);
        for (auto& [uid, calendar] : calendars) {
            Call* pending = call(calendar.uid);
            pending->color = calendar.color;
            pending->name = calendar.name;
            pending->question = question;
            // Each calendar is asked for exactly from to to, not the widened window, and its
            // cached events are left as they are.
            e_cal_client_generate_instances(calendar.client.get(), static_cast<time_t>(from),
                                            static_cast<time_t>(to), cancellable, &Private::instanceFound,
                                            pending, &Private::instancesDone);
        }
    }

    // Each calendar gets a new view for the new range and a fresh fetch; until those land,
    // events() returns what the old window held.
    void moveWindow(Instant from, Instant to) {
        windowFrom = from - windowBefore;
        windowTo = to + windowAfter;
        for (auto& [uid, calendar] : calendars) {
            watch(calendar);
            fetch(calendar);
        }
    }

    bool busy() const {
        // Busy while the registry is connecting, while any client is connecting, or while any
        // calendar is fetching.
        if (state == State::connecting || connecting > 0)
            return true;
        for (const auto& [uid, calendar] : calendars) {
            if (calendar.fetching)
                return true;
        }
        return false;
    }
};

EdsCalendarSource::EdsCalendarSource(QObject* parent)
    : CalendarSource(parent), d(std::make_shared<Private>()) {
    // weakSelf is set here, before start() can hand out a Call; d is shared so that callbacks can
    // lock it.
    d->source = this;
    d->weakSelf = d;
}

EdsCalendarSource::~EdsCalendarSource() = default;

// The library's asynchronous results are delivered through GLib's main context, which Qt only runs
// when its dispatcher is the GLib one; the dispatcher is checked by its class name.
bool EdsCalendarSource::eventLoopIsGlib() {
    const QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance();
    return dispatcher && dispatcher->inherits("QEventDispatcherGlib");
}

void EdsCalendarSource::start() {
    // Runs only from idle; every later call returns, whatever state it left.
    if (d->state != State::idle)
        return;
    if (!eventLoopIsGlib()) {
        systemLog(QStringLiteral("calendar server not read: Qt's event loop is not GLib's"));
        d->becomeUnavailable();
        return;
    }
    d->state = State::connecting;
    const QByteArray zoneId = QTimeZone::systemTimeZoneId();
    d->localZone = i_cal_timezone_get_builtin_timezone(zoneId.constData());
    // A window that events() already stored before start is kept; otherwise the window is built
    // around the current time.
    if (d->windowTo <= d->windowFrom) {
        const Instant now = static_cast<Instant>(QDateTime::currentSecsSinceEpoch());
        d->windowFrom = now - windowBefore;
        d->windowTo = now + windowAfter;
    }
    d->cancellable = g_cancellable_new();
    // The registry call's Call has no UID, because it belongs to no single calendar.
    e_source_registry_new(d->cancellable, &Private::registryReady, d->call());
}

std::vector<CalendarEvent> EdsCalendarSource::events(Instant from, Instant to) {
    // A request outside the window moves it at once when ready; before that, only the bounds are
    // stored, and start() and clientReady use them.
    if (from < d->windowFrom || to > d->windowTo) {
        if (d->state == State::ready)
            d->moveWindow(from, to);
        else {
            d->windowFrom = from - windowBefore;
            d->windowTo = to + windowAfter;
        }
    }
    std::vector<CalendarEvent> overlapping;
    for (const auto& [uid, calendar] : d->calendars) {
        for (const CalendarEvent& event : calendar.events) {
            // An event is kept if it starts before to and either ends after from or starts at or
            // after from; with from 100, an event from 100 to 100 is kept and one from 50 to 100
            // is not.
            if (event.start < to && (event.end > from || event.start >= from))
                overlapping.push_back(event);
        }
    }
    return overlapping;
}

void EdsCalendarSource::query(Instant from, Instant to, QObject* context,
                              std::function<void(std::vector<CalendarEvent>)> answer) {
    // Before the registry is ready, the answer is an empty list given straight away, not a wait.
    if (d->state != State::ready) {
        answer({});
        return;
    }
    // The result is filtered with the same overlap test as events(), so both return the same kind
    // of overlap.
    d->ask(from, to, context, [from, to, answer = std::move(answer)](std::vector<CalendarEvent> found) {
        std::vector<CalendarEvent> overlapping;
        for (CalendarEvent& event : found) {
            if (event.start < to && (event.end > from || event.start >= from))
                overlapping.push_back(std::move(event));
        }
        answer(std::move(overlapping));
    });
}

EdsCalendarSource::State EdsCalendarSource::state() const {
    return d->state;
}

int EdsCalendarSource::calendarCount() const {
    return static_cast<int>(d->calendars.size());
}

bool EdsCalendarSource::isBusy() const {
    return d->busy();
}
