// SPDX-License-Identifier: GPL-3.0-or-later
#include "RemoteControl.h"

#include "app/ControlService.h"
#include "core/control/CommandLine.h"
#include "core/control/CommandOutput.h"

#include <cstdio>
#include <thread>

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusReply>
#include <QDeadlineTimer>

namespace {

// Each single bus call waits at most five seconds; send may make several calls within its grace
// period.
constexpr int callTimeoutMs = 5000;
// A copy that has just claimed its name needs a moment to export the interface.
constexpr int startingGraceMs = 3000;

void printLine(FILE* stream, const QString& line) {
    std::fputs(line.toLocal8Bit().constData(), stream);
    std::fputc('\n', stream);
}

// Exit codes: 1 when Tobrin is not there or could not do what was asked, 2
// for any argument it refuses, whether the command line or the running copy
// finds the fault.
constexpr int failedStatus = 1;
constexpr int refusedStatus = 2;

int fail(const QString& reason, int status = failedStatus) {
    printLine(stderr, QStringLiteral("tobrin: %1").arg(reason));
    return status;
}

// The reply to one call, waiting out a copy that is still starting.
QDBusMessage send(QDBusConnection& bus, const QDBusMessage& message) {
    // The grace period starts once per send. Errors meaning the name is owned but its object is
    // not exported yet are retried every 100 ms until it expires. With 3000 ms, that is about
    // thirty retries when such errors come back at once.
    QDeadlineTimer grace(startingGraceMs);
    for (;;) {
        const QDBusMessage reply = bus.call(message, QDBus::Block, callTimeoutMs);
        const QString error = reply.errorName();
        const bool starting = error == QLatin1String("org.freedesktop.DBus.Error.UnknownObject") ||
                              error == QLatin1String("org.freedesktop.DBus.Error.UnknownInterface") ||
                              error == QLatin1String("org.freedesktop.DBus.Error.UnknownMethod");
        // Any other reply, success or error, is returned at once. After the deadline, the last
        // starting error is returned as it is, and run reports it.
        if (!starting || grace.hasExpired())
            return reply;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
}

// A list of records as D-Bus hands it over: still marshalled when it came inside a variant.
QList<QVariantMap> recordsIn(const QVariant& value) {
    // A list nested in a variant arrives still marshalled as a QDBusArgument and needs qdbus_cast,
    // which relies on the metatype run registers. A direct argument converts as it is.
    if (value.canConvert<QDBusArgument>())
        return qdbus_cast<QList<QVariantMap>>(value.value<QDBusArgument>());
    return value.value<QList<QVariantMap>>();
}

void printLines(const QStringList& lines) {
    for (const QString& line : lines)
        printLine(stdout, line);
}

} // namespace

int RemoteControl::run(const CommandRequest& request, const QString& busName, const Clock& clock) {
    switch (request.kind) {
    // start launches the program itself, so there is nothing to send and the command line succeeds
    // without touching the bus.
    case CommandRequest::Kind::start:
        return 0;
    case CommandRequest::Kind::help:
    case CommandRequest::Kind::version:
        std::fputs(request.text.toLocal8Bit().constData(), stdout);
        // Help and version text is printed as given, with a final newline added only when it lacks
        // one.
        if (!request.text.endsWith(QLatin1Char('\n')))
            std::fputc('\n', stdout);
        return 0;
    case CommandRequest::Kind::usageError:
        return fail(request.text, refusedStatus);
    case CommandRequest::Kind::call:
    case CommandRequest::Kind::status:
    case CommandRequest::Kind::events:
        break;
    }
    // Registered before any reply is read, so recordsIn can demarshal lists of maps.
    qDBusRegisterMetaType<QList<QVariantMap>>();

    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected() || !bus.interface())
        return fail(QStringLiteral("Tobrin is not running (there is no session bus)"));
    // Checking for an owner first gives the plain not-running message without waiting out a call.
    if (!bus.interface()->isServiceRegistered(busName).value())
        return fail(QStringLiteral("Tobrin is not running"));

    const QString interface = QString::fromLatin1(ControlService::interfaceName);
    QDBusMessage message;
    // status reads every property of the control interface through the standard Properties
    // interface, not through a method of its own.
    if (request.kind == CommandRequest::Kind::status) {
        message = QDBusMessage::createMethodCall(busName, QStringLiteral("/"),
                                                 QStringLiteral("org.freedesktop.DBus.Properties"),
                                                 QStringLiteral("GetAll"));
        message << interface;
    } else if (request.kind == CommandRequest::Kind::events) {
        // The window is resolved against the current time, and both ends go over the bus as 64-bit
        // integers.
        const std::optional<std::pair<Instant, Instant>> window =
            CommandOutput::eventsWindow(request, clock.now());
        if (!window)
            return fail(QStringLiteral("the window's moments cannot be read"), refusedStatus);
        message =
            QDBusMessage::createMethodCall(busName, QStringLiteral("/"), interface, QStringLiteral("Events"));
        message << static_cast<qlonglong>(window->first) << static_cast<qlonglong>(window->second);
    } else {
        // Any other call sends the method name and arguments parsed from the command line
        // unchanged.
        message = QDBusMessage::createMethodCall(busName, QStringLiteral("/"), interface, request.method);
        message.setArguments(request.arguments);
    }

    const QDBusMessage reply = send(bus, message);
    const CommandOutput::Form form = request.json ? CommandOutput::Form::json : CommandOutput::Form::text;
    if (reply.type() == QDBusMessage::ErrorMessage) {
        // The name can vanish between the registration check and the call, so these errors also
        // count as not running.
        if (reply.errorName() == QLatin1String("org.freedesktop.DBus.Error.ServiceUnknown") ||
            reply.errorName() == QLatin1String("org.freedesktop.DBus.Error.NameHasNoOwner"))
            return fail(QStringLiteral("Tobrin is not running"));
        if (reply.errorName() == QLatin1String("org.freedesktop.DBus.Error.NoReply"))
            return fail(QStringLiteral("Tobrin did not answer"));
        // InvalidArgs means the running copy refused an argument. It gets the same exit status 2
        // as a command-line usage error.
        if (reply.errorName() == QLatin1String("org.freedesktop.DBus.Error.InvalidArgs"))
            return fail(reply.errorMessage(), refusedStatus);
        return fail(reply.errorMessage());
    }

    if (request.kind == CommandRequest::Kind::status) {
        const QDBusReply<QVariantMap> status(reply);
        // A copy from before the per-file counts answers without them.
        const QDBusMessage counts =
            bus.call(QDBusMessage::createMethodCall(busName, QStringLiteral("/"), interface,
                                                    QStringLiteral("CalendarFiles")),
                     QDBus::Block, callTimeoutMs);
        // A failed CalendarFiles call leaves the list empty, so status still prints.
        const QList<QVariantMap> files = counts.type() == QDBusMessage::ReplyMessage
                                             ? recordsIn(counts.arguments().value(0))
                                             : QList<QVariantMap>();
        printLines(CommandOutput::status(status.value(), files, form));
        return 0;
    }
    if (request.kind == CommandRequest::Kind::events) {
        printLines(CommandOutput::events(recordsIn(reply.arguments().value(0)), form));
        return 0;
    }
    // ShowPeek answers with a boolean. False is reported on stderr, but the exit status stays 0.
    if (request.method == QLatin1String("ShowPeek") && !reply.arguments().value(0).toBool())
        printLine(stderr,
                  QStringLiteral("tobrin: the peek was not shown: the card is open or the notch is quiet"));
    return 0;
}
