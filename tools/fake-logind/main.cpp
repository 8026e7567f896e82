// SPDX-License-Identifier: GPL-3.0-or-later
// fake-logind: stands in for logind on a private system bus, for trying the
// lock-screen pill without locking a real session.
//
// It owns org.freedesktop.login1 on the bus in DBUS_SYSTEM_BUS_ADDRESS,
// answers GetSessionByPID with /org/freedesktop/login1/session/_1 for any
// process, prints "ready" and then reads commands, one a line:
//   lock          the session's Lock signal
//   unlock        the session's Unlock signal
//   hint 1|0      LockedHint changed, as PropertiesChanged
//   quit
// The signals come from the name's owner, as a real logind's do.

#include <cstdio>

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QSocketNotifier>
#include <QVariantMap>

#include <unistd.h>

namespace {

const QString sessionPath = QStringLiteral("/org/freedesktop/login1/session/_1");
const QString sessionInterface = QStringLiteral("org.freedesktop.login1.Session");

class Manager final : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.login1.Manager")

public slots:
    QDBusObjectPath GetSessionByPID(uint) { return QDBusObjectPath(sessionPath); }
};

void run(QDBusConnection& bus, const QByteArray& line) {
    const QList<QByteArray> words = line.trimmed().split(' ');
    const QByteArray command = words.value(0);
    if (command == "lock" || command == "unlock") {
        bus.send(QDBusMessage::createSignal(sessionPath, sessionInterface,
                                            command == "lock" ? QStringLiteral("Lock")
                                                              : QStringLiteral("Unlock")));
    } else if (command == "hint") {
        QDBusMessage changed =
            QDBusMessage::createSignal(sessionPath, QStringLiteral("org.freedesktop.DBus.Properties"),
                                       QStringLiteral("PropertiesChanged"));
        changed << sessionInterface << QVariantMap{{QStringLiteral("LockedHint"), words.value(1) == "1"}}
                << QStringList();
        bus.send(changed);
    } else if (command == "quit") {
        QCoreApplication::quit();
        return;
    } else if (!command.isEmpty()) {
        std::fprintf(stderr, "fake-logind: unknown command %s\n", command.constData());
        return;
    }
    std::printf("done %s\n", command.constData());
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QDBusConnection bus = QDBusConnection::systemBus();
    Manager manager;
    if (!bus.isConnected() ||
        !bus.registerObject(QStringLiteral("/org/freedesktop/login1"), &manager,
                            QDBusConnection::ExportAllSlots) ||
        !bus.registerService(QStringLiteral("org.freedesktop.login1"))) {
        std::fprintf(stderr, "fake-logind: cannot own org.freedesktop.login1 on the system bus\n");
        return 1;
    }
    std::printf("ready\n");
    std::fflush(stdout);
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, [&bus, &input] {
        char buffer[256];
        const ssize_t count = ::read(STDIN_FILENO, buffer, sizeof buffer);
        if (count <= 0) {
            input.setEnabled(false);
            QCoreApplication::quit();
            return;
        }
        for (const QByteArray& line : QByteArray(buffer, count).split('\n'))
            run(bus, line);
    });
    return app.exec();
}

#include "main.moc"
