// SPDX-License-Identifier: GPL-3.0-or-later
#include "DbusDaemon.h"
#include "platform/linux/LogindSessionEvents.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDeadlineTimer>

#include <gtest/gtest.h>

// logind and the screen saver as peers on a private bus, and a third program
// that sends the same signals without owning their names.

namespace {

// The session object path the fake logind hands out; SetUp waits until the listener has resolved
// to it.
const QString sessionPath = QStringLiteral("/org/freedesktop/login1/session/_31");

// Exports one logind manager method, answering any process number with sessionPath.
class FakeLogind final : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.login1.Manager")

public slots:
    QDBusObjectPath GetSessionByPID(uint) { return QDBusObjectPath(sessionPath); }
};

// Four connections to a private bus: the listener under test, logind and the screen saver owning
// their well-known names, and an impostor owning none.
class SessionEventsTest : public ::testing::Test {
public:
    void SetUp() override {
        ASSERT_TRUE(daemon.start()) << daemon.error();
        const QString address = QString::fromStdString(daemon.address());
        listener = QDBusConnection::connectToBus(address, QStringLiteral("listener"));
        logind = QDBusConnection::connectToBus(address, QStringLiteral("logind"));
        saver = QDBusConnection::connectToBus(address, QStringLiteral("saver"));
        impostor = QDBusConnection::connectToBus(address, QStringLiteral("impostor"));
        ASSERT_TRUE(listener.isConnected() && logind.isConnected() && saver.isConnected() &&
                    impostor.isConnected());
        // Owning these names is what separates the logind and saver connections from the impostor,
        // which sends the same signals unnamed.
        ASSERT_TRUE(logind.registerService(QStringLiteral("org.freedesktop.login1")));
        ASSERT_TRUE(logind.registerObject(QStringLiteral("/org/freedesktop/login1"), &fakeLogind,
                                          QDBusConnection::ExportAllSlots));
        ASSERT_TRUE(saver.registerService(QStringLiteral("org.freedesktop.ScreenSaver")));

        // Both arguments are the listener connection; the session path arrives only as events are
        // processed, so the loop pumps them for up to 5 s.
        events = std::make_unique<LogindSessionEvents>(listener, listener);
        events->onEvent = [this](SessionEvent event) { seen.push_back(event); };
        events->onResume = [this] { ++resumed; };
        events->onLockChange = [this](bool locked) { lockStates.push_back(locked); };
        const QDeadlineTimer deadline(5000);
        while (events->sessionPath().isEmpty() && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        ASSERT_EQ(events->sessionPath(), sessionPath);
        // Makes sure whatever the listener sent during setup has been routed by the bus before any
        // test signal goes out.
        roundTrip(listener);
    }

    void TearDown() override {
        // The listener goes first, while its connection is still open; then every named connection
        // opened in SetUp is closed.
        events.reset();
        for (const char* name : {"listener", "logind", "saver", "impostor"})
            QDBusConnection::disconnectFromBus(QString::fromLatin1(name));
    }

    // Once a call from a connection has been answered, the bus has routed
    // everything that connection sent before it.
    static void roundTrip(QDBusConnection& connection) {
        // A blocking Ping to the bus daemon itself; its reply is the point of synchronisation.
        connection.call(QDBusMessage::createMethodCall(
            QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
            QStringLiteral("org.freedesktop.DBus.Peer"), QStringLiteral("Ping")));
    }

    // Sends the signal and then waits for a round trip, so on return the bus has routed it, though
    // the listener may not have handled it yet.
    static void emitFrom(QDBusConnection& connection, const QString& path, const QString& interface,
                         const QString& name, const QVariantList& arguments) {
        QDBusMessage signal = QDBusMessage::createSignal(path, interface, name);
        signal.setArguments(arguments);
        connection.send(signal);
        roundTrip(connection);
    }

    // Waits for the listener to have seen `count` events, or 3 s.
    void waitFor(std::size_t count) {
        // Pumps the event loop until the count is reached; on timeout it just returns and the
        // following expectations fail.
        const QDeadlineTimer deadline(3000);
        while (seen.size() < count && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }

    tobrin::test::DbusDaemon daemon;
    // Empty-named placeholders; SetUp replaces each with a real connection.
    QDBusConnection listener{QString()};
    QDBusConnection logind{QString()};
    QDBusConnection saver{QString()};
    QDBusConnection impostor{QString()};
    FakeLogind fakeLogind;
    std::unique_ptr<LogindSessionEvents> events;
    std::vector<SessionEvent> seen;
    std::vector<bool> lockStates;
    int resumed = 0;
};

TEST_F(SessionEventsTest, EachWayTheUserLeavesIsReported) {
    const QString manager = QStringLiteral("/org/freedesktop/login1");
    const QString managerInterface = QStringLiteral("org.freedesktop.login1.Manager");
    const QString sessionInterface = QStringLiteral("org.freedesktop.login1.Session");
    const QString properties = QStringLiteral("org.freedesktop.DBus.Properties");

    // Waking up and becoming active again end nothing; waking is told on its own.
    emitFrom(logind, manager, managerInterface, "PrepareForSleep", {false});
    emitFrom(logind, sessionPath, properties, "PropertiesChanged",
             {sessionInterface, QVariantMap{{"Active", true}}, QStringList()});
    emitFrom(saver, "/org/freedesktop/ScreenSaver", "org.freedesktop.ScreenSaver", "ActiveChanged", {false});

    // Each leaving signal is awaited before the next, so seen must grow in exactly this order.
    emitFrom(logind, manager, managerInterface, "PrepareForSleep", {true});
    waitFor(1);
    emitFrom(logind, sessionPath, sessionInterface, "Lock", {});
    waitFor(2);
    emitFrom(logind, sessionPath, properties, "PropertiesChanged",
             {sessionInterface, QVariantMap{{"Active", false}}, QStringList()});
    waitFor(3);
    emitFrom(saver, "/ScreenSaver", "org.freedesktop.ScreenSaver", "ActiveChanged", {true});
    waitFor(4);

    const std::vector<SessionEvent> expected{SessionEvent::willSleep, SessionEvent::screenLocked,
                                             SessionEvent::sessionInactive, SessionEvent::displaySlept};
    EXPECT_EQ(seen, expected);
    // The one resume comes from the earlier PrepareForSleep(false).
    EXPECT_EQ(resumed, 1);
}

TEST_F(SessionEventsTest, LookAlikeSignalsFromOtherProgramsAreIgnored) {
    // Each impostor signal matches a genuine one in path, interface and name, differing only in
    // its sender; emitFrom routes each before the next is sent.
    emitFrom(impostor, "/org/freedesktop/login1", "org.freedesktop.login1.Manager", "PrepareForSleep",
             {true});
    emitFrom(impostor, "/org/freedesktop/login1", "org.freedesktop.login1.Manager", "PrepareForSleep",
             {false});
    emitFrom(impostor, sessionPath, "org.freedesktop.login1.Session", "Lock", {});
    emitFrom(impostor, "/org/freedesktop/ScreenSaver", "org.freedesktop.ScreenSaver", "ActiveChanged",
             {true});
    // A genuine one last: once it has arrived, the others would have too.
    emitFrom(logind, sessionPath, "org.freedesktop.login1.Session", "Lock", {});
    waitFor(1);
    // One more pass handles anything else already delivered, so a stray impostor event would show
    // in seen.
    QCoreApplication::processEvents();
    EXPECT_EQ(seen, std::vector<SessionEvent>{SessionEvent::screenLocked});
    // The impostor's PrepareForSleep(false) must not count as a resume either.
    EXPECT_EQ(resumed, 0);
}

TEST_F(SessionEventsTest, TheLockStateFollowsLogindAndTheScreenSaverOnly) {
    const QString sessionInterface = QStringLiteral("org.freedesktop.login1.Session");
    const QString properties = QStringLiteral("org.freedesktop.DBus.Properties");
    // Like waitFor, but counting lock-state changes rather than events.
    const auto waitForStates = [this](std::size_t count) {
        const QDeadlineTimer deadline(3000);
        while (lockStates.size() < count && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    };

    // Four impostor signals, each of which would change the lock state if accepted; none may
    // appear in lockStates.
    emitFrom(impostor, sessionPath, sessionInterface, "Lock", {});
    emitFrom(impostor, sessionPath, sessionInterface, "Unlock", {});
    emitFrom(impostor, sessionPath, properties, "PropertiesChanged",
             {sessionInterface, QVariantMap{{"LockedHint", true}}, QStringList()});
    emitFrom(impostor, "/ScreenSaver", "org.freedesktop.ScreenSaver", "ActiveChanged", {true});

    // Each genuine change is awaited before the next: Lock, Unlock and LockedHint true and false
    // from logind, then the saver turning on and off.
    emitFrom(logind, sessionPath, sessionInterface, "Lock", {});
    waitForStates(1);
    emitFrom(logind, sessionPath, sessionInterface, "Unlock", {});
    waitForStates(2);
    emitFrom(logind, sessionPath, properties, "PropertiesChanged",
             {sessionInterface, QVariantMap{{"LockedHint", true}}, QStringList()});
    waitForStates(3);
    emitFrom(logind, sessionPath, properties, "PropertiesChanged",
             {sessionInterface, QVariantMap{{"LockedHint", false}}, QStringList()});
    waitForStates(4);
    emitFrom(saver, "/ScreenSaver", "org.freedesktop.ScreenSaver", "ActiveChanged", {true});
    waitForStates(5);
    emitFrom(saver, "/ScreenSaver", "org.freedesktop.ScreenSaver", "ActiveChanged", {false});
    waitForStates(6);
    QCoreApplication::processEvents();

    // Six states, one per genuine signal, in order; Unlock, both LockedHint changes and the saver
    // turning off change the state without raising an event.
    EXPECT_EQ(lockStates, (std::vector<bool>{true, false, true, false, true, false}));
    // The keyboard lock hears what it heard before: the lock and the screen saver coming on.
    EXPECT_EQ(seen, (std::vector<SessionEvent>{SessionEvent::screenLocked, SessionEvent::displaySlept}));
}

} // namespace

#include "SessionEventsTest.moc"
