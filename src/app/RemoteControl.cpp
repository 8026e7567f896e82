#include "RemoteControl.h"

#include "app/ControlService.h"
#include "core/control/CommandLine.h"
#include "core/timer/TimerModel.h"

#include <cstdio>
#include <thread>

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusReply>
#include <QDeadlineTimer>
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

int fail(const QString& reason) {
    printLine(stderr, QStringLiteral("tobrin: %1").arg(reason));
    return 1;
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

void printStatus(const QVariantMap& status, bool json) {
    if (json) {
        // Keys in the lower camel case scripts expect from JSON.
        QJsonObject object;
        for (auto it = status.cbegin(); it != status.cend(); ++it) {
            QString key = it.key();
            key[0] = key[0].toLower();
            object.insert(key, QJsonValue::fromVariant(it.value()));
        }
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
        printLine(stderr, QStringLiteral("tobrin: %1").arg(request.text));
        return 2;
    case CommandRequest::Kind::call:
    case CommandRequest::Kind::status:
        break;
    }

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
        return fail(reply.errorMessage());
    }

    if (request.kind == CommandRequest::Kind::status) {
        const QDBusReply<QVariantMap> status(reply);
        printStatus(status.value(), request.json);
        return 0;
    }
    if (request.method == QLatin1String("ShowPeek") && !reply.arguments().value(0).toBool())
        printLine(stderr,
                  QStringLiteral("tobrin: the peek was not shown: the card is open or the notch is quiet"));
    return 0;
}
