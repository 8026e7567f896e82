// SPDX-License-Identifier: GPL-3.0-or-later
#include "DbusDaemon.h"
#include "platform/linux/ScreenSaverInhibitor.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDeadlineTimer>

#include <gtest/gtest.h>

// The screen saver as a peer on a private bus: it hands out cookies and can
// be told to sit on its answer, as a busy one would.

namespace {

// Answers Inhibit with cookie 7 and records each call as a line of text. With holdAnswers set, it
// sends nothing at once and keeps the prepared reply for the test to send later.
class FakeScreenSaver final : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.ScreenSaver")

public:
    QStringList calls;
    bool holdAnswers = false;
    QList<QDBusMessage> heldAnswers;

public slots:
    // QtDBus fills the trailing QDBusMessage with the incoming call. Once the reply is marked
    // delayed, the returned 0 is not sent, and the stored reply carries 7.
    uint Inhibit(const QString& application, const QString& reason, const QDBusMessage& message) {
        calls << QStringLiteral("Inhibit %1: %2").arg(application, reason);
        if (holdAnswers) {
            message.setDelayedReply(true);
            heldAnswers << message.createReply(QVariantList{7u});
            return 0;
        }
        return 7;
    }
    void UnInhibit(uint cookie) { calls << QStringLiteral("UnInhibit %1").arg(cookie); }
};

class DisplayInhibitorTest : public ::testing::Test {
public:
    // Two named connections to the same private bus: one serves the ScreenSaver name and object,
    // the other is the client the inhibitor calls from, so every call crosses the bus.
    void SetUp() override {
        ASSERT_TRUE(daemon.start()) << daemon.error();
        const QString address = QString::fromStdString(daemon.address());
        client = QDBusConnection::connectToBus(address, QStringLiteral("inhibit-client"));
        service = QDBusConnection::connectToBus(address, QStringLiteral("inhibit-service"));
        ASSERT_TRUE(service.registerService(QStringLiteral("org.freedesktop.ScreenSaver")));
        ASSERT_TRUE(service.registerObject(QStringLiteral("/org/freedesktop/ScreenSaver"), &saver,
                                           QDBusConnection::ExportAllSlots));
    }
    // Drops both named connections after each test. connectToBus returns an existing connection of
    // the same name, so an old one would otherwise be reused against the next test's daemon.
    void TearDown() override {
        QDBusConnection::disconnectFromBus(QStringLiteral("inhibit-client"));
        QDBusConnection::disconnectFromBus(QStringLiteral("inhibit-service"));
    }

    // Runs the event loop until the saver has seen count calls or three seconds pass, then runs a
    // few more rounds.
    void waitForCalls(int count) {
        const QDeadlineTimer deadline(3000);
        while (saver.calls.size() < count && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        // Let the client see any answer too.
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }

    tobrin::test::DbusDaemon daemon;
    // Empty, unconnected connections until SetUp replaces them.
    QDBusConnection client{QString()};
    QDBusConnection service{QString()};
    FakeScreenSaver saver;
};

TEST_F(DisplayInhibitorTest, HoldsWithTheReasonAndGivesTheCookieBack) {
    ScreenSaverInhibitor inhibitor(client);
    inhibitor.hold(QStringLiteral("Keyboard is locked for cleaning"));
    inhibitor.hold(QStringLiteral("Keyboard is locked for cleaning"));
    // Two holds must produce a single Inhibit, and release returns the cookie 7 that Inhibit
    // answered with.
    waitForCalls(1);
    inhibitor.release();
    waitForCalls(2);
    EXPECT_EQ(saver.calls, QStringList({"Inhibit Tobrin: Keyboard is locked for cleaning", "UnInhibit 7"}));
}

TEST_F(DisplayInhibitorTest, AReleaseBeforeTheAnswerStillEndsTheHold) {
    saver.holdAnswers = true;
    ScreenSaverInhibitor inhibitor(client);
    inhibitor.hold(QStringLiteral("Keyboard is locked for cleaning"));
    waitForCalls(1);
    // The release comes while Inhibit is still unanswered. The UnInhibit 7 checked below can only
    // follow once the held reply arrives.
    inhibitor.release();
    ASSERT_EQ(saver.heldAnswers.size(), 1);
    // The service connection sends the held reply itself, as a screen saver that is no longer busy
    // would.
    service.send(saver.heldAnswers.takeFirst());
    waitForCalls(2);
    EXPECT_EQ(saver.calls.value(1), "UnInhibit 7");
}

} // namespace

#include "DisplayInhibitorTest.moc"
