// SPDX-License-Identifier: GPL-3.0-or-later
#include "ControlService.h"

#include "controladaptor.h"
#include "core/control/CalendarEvents.h"
#include "platform/CalendarSource.h"

#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDateTime>
#include <QTimer>

// m_announced starts from the current status, so the first announcement lists only what changed
// after construction. The metatype registration lets a list of maps be marshalled over the bus,
// and the adaptor is a child of this object.
ControlService::ControlService(NotchControl& control, const Clock& clock, QObject* parent)
    : QObject(parent), m_control(control), m_clock(clock), m_announced(control.status()) {
    qDBusRegisterMetaType<QList<QVariantMap>>();
    new ControlAdaptor(this);
    connect(&m_control, &NotchControl::statusChanged, this, &ControlService::announceSoon);
}

// The bus is stored even when registration fails, and announce checks its connection itself. The
// result is false when the bus is not connected or the object cannot be registered at "/".
bool ControlService::exportOn(QDBusConnection bus) {
    m_bus = bus;
    return bus.isConnected() &&
           bus.registerObject(QStringLiteral("/"), this, QDBusConnection::ExportAdaptors);
}

// A null result means success and sends nothing; a failure outside a bus call is dropped. Invalid
// arguments map to InvalidArgs and any other failure maps to Failed.
void ControlService::answer(const ControlResult& result) {
    if (!result || !calledFromDBus())
        return;
    sendErrorReply(result->kind == ControlError::Kind::invalidArgument ? QDBusError::InvalidArgs
                                                                       : QDBusError::Failed,
                   result->message);
}

void ControlService::Open(const QString& tab) {
    answer(m_control.open(tab));
}

void ControlService::Close() {
    answer(m_control.close());
}

void ControlService::Toggle(const QString& tab) {
    answer(m_control.toggle(tab));
}

// The control reports through the out-pointer whether the peek appeared; after an error the caller
// gets the error reply instead.
bool ControlService::ShowPeek(const QString& symbol, const QString& text, double seconds) {
    bool shown = false;
    answer(m_control.showPeek(symbol, text, seconds, &shown));
    return shown;
}

void ControlService::StartTimer(double seconds) {
    answer(m_control.startTimer(seconds));
}

void ControlService::StartFocus() {
    answer(m_control.startFocus());
}

void ControlService::StopTimer() {
    answer(m_control.stopTimer());
}

void ControlService::LockKeyboard(double seconds) {
    answer(m_control.lockKeyboard(seconds));
}

void ControlService::Quit() {
    answer(m_control.quit());
}

void ControlService::setCalendar(CalendarSource* source, std::function<bool()> allowed) {
    m_calendar = source;
    m_calendarAllowed = std::move(allowed);
}

// Without a source the list is empty; otherwise each file becomes one map with its path and its
// read and leftOut counts.
QList<QVariantMap> ControlService::CalendarFiles() const {
    QList<QVariantMap> files;
    if (!m_calendar)
        return files;
    for (const CalendarFileCount& count : m_calendar->fileCounts())
        files.append({{QStringLiteral("path"), count.path},
                      {QStringLiteral("read"), count.read},
                      {QStringLiteral("leftOut"), count.leftOut}});
    return files;
}

// Checks come in order: calendar permission, then the time window. Each failure answers with an
// error and returns an empty list.
QList<QVariantMap> ControlService::Events(qlonglong from, qlonglong to) {
    if (!m_calendar || !m_calendarAllowed || !m_calendarAllowed()) {
        answer(
            ControlError{ControlError::Kind::failed,
                         QStringLiteral("Tobrin may not read the calendar; allow it on the calendar card")});
        return {};
    }
    auto window = std::pair{static_cast<Instant>(from), static_cast<Instant>(to)};
    // A window of 0 to 0 asks for the calendar card's window around the clock's current time.
    if (from == 0 && to == 0)
        window = CalendarEvents::cardWindow(m_clock.now());
    if (const QString problem = CalendarEvents::windowProblem(window.first, window.second);
        !problem.isEmpty()) {
        answer(ControlError{ControlError::Kind::invalidArgument, problem});
        return {};
    }
    // The query needs the bus message to reply to, so a call that does not come over the bus
    // returns an empty list without querying.
    if (!calledFromDBus())
        return {};
    // The sources read on their own time; the reply goes out when they answer.
    setDelayedReply(true);
    // The lambda holds the connection and the request message by value, so the reply can be sent
    // after this method has returned.
    m_calendar->query(
        window.first, window.second, this,
        [bus = connection(), request = message()](std::vector<CalendarEvent> events) mutable {
            bus.send(request.createReply(QVariant::fromValue(CalendarEvents::records(std::move(events)))));
        });
    return {};
}

// The flag lets only the first change of a turn of the event loop schedule an announcement; later
// changes in the same turn join it.
void ControlService::announceSoon() {
    // One change of state brings several model signals; one announcement covers them.
    if (m_announcePending)
        return;
    m_announcePending = true;
    QTimer::singleShot(0, this, &ControlService::announce);
}

// The flag is cleared first, so a change made while announcing schedules a new round. m_announced
// moves to the current status even when the bus is down, so changes made while disconnected are
// never sent later.
void ControlService::announce() {
    m_announcePending = false;
    const ControlStatus now = m_control.status();
    const QVariantMap changed = NotchControl::changedProperties(m_announced, now);
    m_announced = now;
    if (changed.isEmpty() || !m_bus.isConnected())
        return;
    QDBusMessage signal =
        QDBusMessage::createSignal(QStringLiteral("/"), QStringLiteral("org.freedesktop.DBus.Properties"),
                                   QStringLiteral("PropertiesChanged"));
    // PropertiesChanged carries the interface name, the changed properties and an empty list of
    // invalidated names.
    signal << QString::fromLatin1(interfaceName) << changed << QStringList();
    m_bus.send(signal);
}
