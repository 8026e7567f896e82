// SPDX-License-Identifier: GPL-3.0-or-later
#include "RemoteControl.h"

#include "app/ControlService.h"
#include "core/control/CalendarEvents.h"
#include "core/control/CommandLine.h"
#include "core/timer/TimerModel.h"

#include <cmath>
#include <cstdio>
#include <thread>

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusReply>
#include <QDateTime>
#include <QDeadlineTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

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

// Remaining times as a script wants them: to a tenth of a second, not to the
// last bit of a double.
QJsonValue jsonValueOf(const QVariant& value) {
    if (value.typeId() == QMetaType::Double)
        return std::round(value.toDouble() * 10) / 10;
    return QJsonValue::fromVariant(value);
}

// The reply to one call, waiting out a copy that is still starting.
QDBusMessage send(QDBusConnection& bus, const QDBusMessage& message) {
    QDeadlineTimer grace(startingGraceMs);
    for (;;) {
        const QDBusMessage reply = bus.call(message, QDBus::Block, callTimeoutMs);
        const QString error = reply.errorName();
        const bool starting = error == QLatin1String("org.freedesktop.DBus.Error.UnknownObject") ||
                              error == QLatin1String("org.freedesktop.DBus.Error.UnknownInterface") ||
                              error == QLatin1String("org.freedesktop.DBus.Error.UnknownMethod");
        if (!starting || grace.hasExpired())
            return reply;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
}

QString songLine(const QVariantMap& status) {
    const QString title = status.value(QStringLiteral("Title")).toString();
    if (title.isEmpty())
        return QStringLiteral("Song: none");
    const QString artist = status.value(QStringLiteral("Artist")).toString();
    const QString state = status.value(QStringLiteral("Playing")).toBool() ? QStringLiteral("playing")
                                                                           : QStringLiteral("paused");
    return artist.isEmpty() ? QStringLiteral("Song: %1 (%2)").arg(title, state)
                            : QStringLiteral("Song: %1 by %2 (%3)").arg(title, artist, state);
}

QString timerLine(const QVariantMap& status) {
    const QString state = status.value(QStringLiteral("TimerState")).toString();
    if (state == QLatin1String("idle"))
        return QStringLiteral("Timer: none");
    QString line =
        QStringLiteral("Timer: %1, %2 left")
            .arg(state, TimerModel::clock(status.value(QStringLiteral("TimerRemaining")).toDouble()));
    const QString focus = status.value(QStringLiteral("FocusLabel")).toString();
    if (!focus.isEmpty())
        line += QStringLiteral(" (%1)").arg(focus);
    return line;
}

// A list of records as D-Bus hands it over: still marshalled when it came inside a variant.
QList<QVariantMap> recordsIn(const QVariant& value) {
    if (value.canConvert<QDBusArgument>())
        return qdbus_cast<QList<QVariantMap>>(value.value<QDBusArgument>());
    return value.value<QList<QVariantMap>>();
}

QJsonArray jsonOf(const QList<QVariantMap>& records) {
    QJsonArray array;
    for (const QVariantMap& record : records)
        array.append(QJsonObject::fromVariantMap(record));
    return array;
}

void printStatus(const QVariantMap& status, const QList<QVariantMap>& files, bool json) {
    if (json) {
        // Keys in the lower camel case scripts expect from JSON.
        QJsonObject object;
        for (auto it = status.cbegin(); it != status.cend(); ++it) {
            QString key = it.key();
            key[0] = key[0].toLower();
            object.insert(key, jsonValueOf(it.value()));
        }
        object.insert(QStringLiteral("calendarFiles"), jsonOf(files));
        printLine(stdout, QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact)));
        return;
    }
    printLine(stdout, songLine(status));
    printLine(stdout, timerLine(status));
    printLine(stdout, status.value(QStringLiteral("KeyboardLocked")).toBool()
                          ? QStringLiteral("Keyboard: locked, %1 left")
                                .arg(TimerModel::clock(
                                    status.value(QStringLiteral("KeyboardLockRemaining")).toDouble()))
                          : QStringLiteral("Keyboard: unlocked"));
    printLine(stdout,
              status.value(QStringLiteral("IsOpen")).toBool()
                  ? QStringLiteral("Card: open on %1").arg(status.value(QStringLiteral("Tab")).toString())
                  : QStringLiteral("Card: closed"));
    for (const QVariantMap& file : files)
        printLine(stdout, QStringLiteral("Calendar file %1: %2 read, %3 left out")
                              .arg(file.value(QStringLiteral("path")).toString())
                              .arg(file.value(QStringLiteral("read")).toInt())
                              .arg(file.value(QStringLiteral("leftOut")).toInt()));
}

// The window a request names, read against the current time; the card's window by default.
std::optional<std::pair<Instant, Instant>> windowOf(const CommandRequest& request) {
    const Instant now = static_cast<Instant>(QDateTime::currentSecsSinceEpoch());
    const std::optional<Instant> from =
        request.from.isEmpty() ? now : CalendarEvents::parseMoment(request.from, now);
    if (!from)
        return std::nullopt;
    const std::optional<Instant> to = request.to.isEmpty() ? CalendarEvents::cardWindow(*from).second
                                                           : CalendarEvents::parseMoment(request.to, now);
    if (!to)
        return std::nullopt;
    return std::pair{*from, *to};
}

void printEvents(const QList<QVariantMap>& records, bool json) {
    if (json) {
        printLine(stdout, QString::fromUtf8(QJsonDocument(jsonOf(records)).toJson(QJsonDocument::Compact)));
        return;
    }
    if (records.isEmpty()) {
        printLine(stdout, QStringLiteral("No events."));
        return;
    }
    for (const QString& line : CalendarEvents::lines(records))
        printLine(stdout, line);
}

} // namespace

int RemoteControl::run(const CommandRequest& request, const QString& busName) {
    switch (request.kind) {
    case CommandRequest::Kind::start:
        return 0;
    case CommandRequest::Kind::help:
    case CommandRequest::Kind::version:
        std::fputs(request.text.toLocal8Bit().constData(), stdout);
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
    qDBusRegisterMetaType<QList<QVariantMap>>();

    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected() || !bus.interface())
        return fail(QStringLiteral("Tobrin is not running (there is no session bus)"));
    if (!bus.interface()->isServiceRegistered(busName).value())
        return fail(QStringLiteral("Tobrin is not running"));

    const QString interface = QString::fromLatin1(ControlService::interfaceName);
    QDBusMessage message;
    if (request.kind == CommandRequest::Kind::status) {
        message = QDBusMessage::createMethodCall(busName, QStringLiteral("/"),
                                                 QStringLiteral("org.freedesktop.DBus.Properties"),
                                                 QStringLiteral("GetAll"));
        message << interface;
    } else if (request.kind == CommandRequest::Kind::events) {
        const std::optional<std::pair<Instant, Instant>> window = windowOf(request);
        if (!window)
            return fail(QStringLiteral("the window's moments cannot be read"), refusedStatus);
        message =
            QDBusMessage::createMethodCall(busName, QStringLiteral("/"), interface, QStringLiteral("Events"));
        message << static_cast<qlonglong>(window->first) << static_cast<qlonglong>(window->second);
    } else {
        message = QDBusMessage::createMethodCall(busName, QStringLiteral("/"), interface, request.method);
        message.setArguments(request.arguments);
    }

    const QDBusMessage reply = send(bus, message);
    if (reply.type() == QDBusMessage::ErrorMessage) {
        if (reply.errorName() == QLatin1String("org.freedesktop.DBus.Error.ServiceUnknown") ||
            reply.errorName() == QLatin1String("org.freedesktop.DBus.Error.NameHasNoOwner"))
            return fail(QStringLiteral("Tobrin is not running"));
        if (reply.errorName() == QLatin1String("org.freedesktop.DBus.Error.NoReply"))
            return fail(QStringLiteral("Tobrin did not answer"));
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
        const QList<QVariantMap> files = counts.type() == QDBusMessage::ReplyMessage
                                             ? recordsIn(counts.arguments().value(0))
                                             : QList<QVariantMap>();
        printStatus(status.value(), files, request.json);
        return 0;
    }
    if (request.kind == CommandRequest::Kind::events) {
        printEvents(recordsIn(reply.arguments().value(0)), request.json);
        return 0;
    }
    if (request.method == QLatin1String("ShowPeek") && !reply.arguments().value(0).toBool())
        printLine(stderr,
                  QStringLiteral("tobrin: the peek was not shown: the card is open or the notch is quiet"));
    return 0;
}
