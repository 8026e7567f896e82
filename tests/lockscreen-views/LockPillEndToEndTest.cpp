// SPDX-License-Identifier: GPL-3.0-or-later
// The pill against real parts: fake-logind owning logind's name on a private
// system bus, the song from the fake MPRIS player through the real bridge on
// a private session bus, and the pill's real window and view.
#include "BridgeSession.h"
#include "DbusDaemon.h"
#include "platform/linux/LogindSessionEvents.h"
#include "platform/null/NullWindowSystem.h"
#include "ui/lockscreen/LockPillView.h"
#include "ui/widgets/ControlButton.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QProcess>
#include <QTest>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// What fake-logind answers for our session.
const QString sessionPath = u"/org/freedesktop/login1/session/_1"_s;

// Once a call from a connection has been answered, the bus has routed
// everything that connection sent before it.
void emitFrom(QDBusConnection& connection, const QString& name) {
    // The signal is sent on the fake session's path with logind's Session interface, so only its
    // sender's name tells the two apart.
    connection.send(QDBusMessage::createSignal(sessionPath, u"org.freedesktop.login1.Session"_s, name));
    // A blocking call on the same connection, whose reply can only come after the bus has handled
    // the signal above.
    connection.call(QDBusMessage::createMethodCall(u"org.freedesktop.DBus"_s, u"/org/freedesktop/DBus"_s,
                                                   u"org.freedesktop.DBus.Peer"_s, u"Ping"_s));
}

// Sends one command to fake-logind and waits for it to be carried out.
bool tell(QProcess& logind, QByteArray& heard, const QByteArray& command) {
    // Commands are line-based on fake-logind's standard input.
    logind.write(command + '\n');
    // Waits up to 5 s for "done <command>" in the output gathered so far.
    return QTest::qWaitFor([&] { return heard.contains("done " + command + '\n'); }, 5000);
}

TEST(LockPillEndToEnd, ShowsThePlayingSongWhileLockedAndOnlyLogindCanLock) {
    tobrin::test::DbusDaemon systemBus;
    tobrin::test::DbusDaemon sessionBus;
    ASSERT_TRUE(systemBus.start()) << systemBus.error();
    ASSERT_TRUE(sessionBus.start()) << sessionBus.error();
    // Set before the player and the bridge start, so both use the private session bus; it is unset
    // at the end.
    qputenv("DBUS_SESSION_BUS_ADDRESS", QByteArray::fromStdString(sessionBus.address()));

    tobrin::test::FakePlayerProcess player;
    ASSERT_TRUE(
        player.start({u"--name"_s, u"pilltest"_s, u"--title"_s, u"Lanterns on the Quay"_s, u"--artist"_s,
                      u"The Lantern Choir"_s, u"--length"_s, u"200"_s, u"--status"_s, u"Playing"_s}));

    const QString systemAddress = QString::fromStdString(systemBus.address());
    QProcess logind;
    QByteArray logindSaid;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(u"DBUS_SYSTEM_BUS_ADDRESS"_s, systemAddress);
    logind.setProcessEnvironment(environment);
    // All of fake-logind's output is gathered here, so the ready check and tell() can search it.
    QObject::connect(&logind, &QProcess::readyReadStandardOutput,
                     [&] { logindSaid += logind.readAllStandardOutput(); });
    logind.start(QStringLiteral(TOBRIN_FAKE_LOGIND), {});
    ASSERT_TRUE(QTest::qWaitFor([&] { return logindSaid.contains("ready\n"); }, 10000));
    // Two separate connections: the listener feeds the session events, and the impostor never owns
    // logind's name.
    QDBusConnection listener = QDBusConnection::connectToBus(systemAddress, u"pill-listener"_s);
    QDBusConnection impostor = QDBusConnection::connectToBus(systemAddress, u"pill-impostor"_s);
    ASSERT_TRUE(listener.isConnected() && impostor.isConnected());

    tobrin::test::BridgeModels bridge;
    Models& models = bridge.models;
    models.music.startBridge();
    // Waits until the bridge has passed the fake player's title to the now-playing model.
    ASSERT_TRUE(QTest::qWaitFor([&] { return models.music.title() == u"Lanterns on the Quay"; }, 10000));

    {
        // No screen saver on this session: a connection to nowhere.
        LogindSessionEvents events(listener, QDBusConnection(u"pill-no-session"_s));
        // The session path comes back from fake-logind asynchronously.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !events.sessionPath().isEmpty(); }, 5000));
        NullWindowSystem windowSystem;
        LockPillPanel* panel = nullptr;
        // The screen is 1600 by 1000. The panel factory records the window it makes, so a test can
        // tell whether a window exists at all.
        LockScreenPill pill(
            models.state, events, [] { return std::optional<QRectF>(QRectF(0, 0, 1600, 1000)); },
            [&]() -> std::unique_ptr<LockPillWindow> {
                auto made = std::make_unique<LockPillPanel>(models.music, models.timer, models.state,
                                                            bridge.clock, windowSystem);
                panel = made.get();
                return made;
            });
        pill.start();

        // A Lock from the impostor must neither lock the pill nor make a window.
        emitFrom(impostor, u"Lock"_s);
        QTest::qWait(100);
        EXPECT_FALSE(pill.isLocked()) << "a Lock from a program that does not own logind's name";
        EXPECT_EQ(panel, nullptr);

        ASSERT_TRUE(tell(logind, logindSaid, "lock"));
        ASSERT_TRUE(QTest::qWaitFor([&] { return panel && panel->isVisible(); }, 5000));
        // Centred: (1600 - 460) / 2 = 570 across, and 38 % of 1000 = 380 down.
        EXPECT_EQ(panel->geometry(), QRect(570, 380, 460, 150));
        const LockPillView& view = panel->view();
        EXPECT_EQ(view.content(), LockPillView::Content::song);
        EXPECT_EQ(view.titleText(), u"Lanterns on the Quay");
        EXPECT_EQ(view.subtitleText(), u"The Lantern Choir");
        EXPECT_TRUE(view.playPause().isVisible());
        EXPECT_EQ(view.playPause().icon(), u"pause.fill");
        // The glass is drawn where the song card goes, and the rest stays clear.
        const QImage shown = panel->grab().toImage();
        const QRectF glass = view.glassRect();
        // The glass centre is nearly opaque, while a point near the left edge at y 140 is fully
        // transparent.
        EXPECT_GT(qAlpha(shown.pixel(glass.center().toPoint())), 200);
        EXPECT_EQ(qAlpha(shown.pixel(2, 140)), 0);

        emitFrom(impostor, u"Unlock"_s);
        QTest::qWait(100);
        EXPECT_TRUE(panel->isVisible()) << "an Unlock from a program that does not own logind's name";

        ASSERT_TRUE(tell(logind, logindSaid, "unlock"));
        ASSERT_TRUE(QTest::qWaitFor([&] { return !panel->isVisible(); }, 5000));
        // After the unlock the pill still holds the same panel instead of dropping it.
        EXPECT_EQ(pill.window(), panel) << "kept for the next lock";
    }

    // Teardown order: stop the bridge before its player, let fake-logind end on a closed input,
    // then drop the named bus connections.
    models.music.stopBridge();
    player.stop();
    logind.closeWriteChannel();
    logind.waitForFinished(3000);
    for (const QString& name : {u"pill-listener"_s, u"pill-impostor"_s})
        QDBusConnection::disconnectFromBus(name);
    qunsetenv("DBUS_SESSION_BUS_ADDRESS");
}

} // namespace
