// SPDX-License-Identifier: GPL-3.0-or-later
#include <csignal>
#include <functional>

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// A private session bus for the test, so a desktop session's bus is never touched.
class PrivateBus {
public:
    // Starts a dbus-daemon that prints its own address on standard output. If the daemon does not
    // start within five seconds, or prints no line within another five, the address stays empty,
    // and callers test for that with address().isEmpty().
    PrivateBus() {
        m_daemon.start(
            QStringLiteral("dbus-daemon"),
            {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--print-address")});
        if (!m_daemon.waitForStarted(5000))
            return;
        QDeadlineTimer deadline(5000);
        // Polls in 100 ms slices until one whole line can be read, because --print-address writes
        // the address as a single line ended by a line feed.
        while (!m_daemon.canReadLine() && !deadline.hasExpired())
            m_daemon.waitForReadyRead(100);
        // trimmed() drops the line feed, so the address can go straight into connectToBus and into
        // the environment.
        m_address = QString::fromUtf8(m_daemon.readLine()).trimmed();
    }
    ~PrivateBus() {
        // The daemon runs with --nofork and never ends by itself, so it is killed before the wait.
        m_daemon.kill();
        m_daemon.waitForFinished();
    }
    QString address() const { return m_address; }

private:
    QProcess m_daemon;
    QString m_address;
};

// Builds the program's environment from the test's own: the offscreen Qt platform, config and
// runtime folders inside the temporary home, and no DISPLAY. An empty address becomes a socket
// path that does not exist, so the program finds no bus at all and never inherits the desktop
// session's bus.
QProcessEnvironment environmentFor(const QString& busAddress, const QString& home) {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/config"));
    // claimed() looks for the lock file in this runtime folder, which is the home itself.
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), home);
    environment.remove(QStringLiteral("DISPLAY"));
    if (busAddress.isEmpty())
        environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"),
                           QStringLiteral("unix:path=/nonexistent"));
    else
        environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), busAddress);
    return environment;
}

const QString identifier = QStringLiteral(TOBRIN_BUNDLE_IDENTIFIER);

// Polls until the condition holds, for at most ten seconds; false when the
// program ends or the time runs out first.
bool waitUntil(QProcess& program, const std::function<bool()>& condition) {
    QDeadlineTimer deadline(10000);
    while (!deadline.hasExpired()) {
        if (condition())
            return true;
        // waitForFinished(50) also serves as the 50 ms pause between polls. It returns true only
        // when the program ended within that pause, and then the wait gives up with false.
        if (program.state() == QProcess::NotRunning || program.waitForFinished(50))
            return false;
    }
    // One last check after the deadline, so a condition that came true during the final pause
    // still counts.
    return condition();
}

// The copy has claimed its place: the bus name, or the lock file when there is no bus.
std::function<bool()> claimed(const QString& busAddress, const QString& home) {
    if (busAddress.isEmpty()) {
        // The lock file is home/<identifier>.lock, the same folder environmentFor set as
        // XDG_RUNTIME_DIR.
        const QString lockFile = home + QLatin1Char('/') + identifier + QStringLiteral(".lock");
        return [lockFile] { return QFileInfo::exists(lockFile); };
    }
    return [busAddress] {
        // Each probe opens its own named connection and closes it again, so the same name can be
        // used on the next poll. isServiceRegistered asks the bus daemon whether anyone owns the
        // identifier.
        QDBusConnection bus = QDBusConnection::connectToBus(busAddress, QStringLiteral("claim-probe"));
        const bool owned = bus.isConnected() && bus.interface()->isServiceRegistered(identifier).value();
        QDBusConnection::disconnectFromBus(QStringLiteral("claim-probe"));
        return owned;
    };
}

// The program has its own handler for SIGTERM, read from the signal mask the
// kernel shows for the process.
bool catchesTerminate(qint64 pid) {
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return false;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("SigCgt:"))
            return (line.mid(7).trimmed().toULongLong(nullptr, 16) >> (SIGTERM - 1)) & 1;
    }
    return false;
}

// Runs a copy to its end through the shell's `timeout`, so a copy that wrongly
// stays up is ended after a while and reported as status 124.
int runToEnd(const QProcessEnvironment& environment) {
    QProcess runner;
    runner.setProcessEnvironment(environment);
    // timeout ends a copy that stays up after 20 seconds and exits with 124. The 30 second wait
    // below leaves timeout room to do that.
    runner.start(QStringLiteral("timeout"), {QStringLiteral("20"), QStringLiteral(TOBRIN_EXECUTABLE)});
    if (!runner.waitForFinished(30000))
        return -1;
    // A runner that did not exit normally counts as -1, which no exit code can be confused with.
    return runner.exitStatus() == QProcess::NormalExit ? runner.exitCode() : -1;
}

// The running copy's card, as its control interface reports it.
bool cardIsOpen(const QString& busAddress) {
    QDBusConnection bus = QDBusConnection::connectToBus(busAddress, QStringLiteral("status-probe"));
    // Reads the IsOpen property of the Control interface at path "/" through the standard
    // Properties.Get call.
    QDBusMessage call = QDBusMessage::createMethodCall(identifier, QStringLiteral("/"),
                                                       QStringLiteral("org.freedesktop.DBus.Properties"),
                                                       QStringLiteral("Get"));
    call << QStringLiteral("com.tobrin.notch.Control") << QStringLiteral("IsOpen");
    const QDBusMessage reply = bus.call(call, QDBus::Block, 5000);
    QDBusConnection::disconnectFromBus(QStringLiteral("status-probe"));
    // Get wraps the value in a variant, so it is unwrapped from QDBusVariant before toBool. An
    // error reply or a timeout counts as closed.
    return reply.type() == QDBusMessage::ReplyMessage &&
           reply.arguments().value(0).value<QDBusVariant>().variant().toBool();
}

// On a bus, the first copy must own its name and have its card closed before the second copy
// starts; a card found open afterwards can then only come from the second start. Without a bus,
// only the exit status and the first copy still running are checked.
void expectSecondCopyExitsAtOnce(const QString& busAddress, const QString& home) {
    const QProcessEnvironment environment = environmentFor(busAddress, home);
    QProcess first;
    first.setProcessEnvironment(environment);
    first.start(QStringLiteral(TOBRIN_EXECUTABLE), {});
    ASSERT_TRUE(first.waitForStarted(5000));
    ASSERT_TRUE(waitUntil(first, claimed(busAddress, home))) << first.readAllStandardError().toStdString();
    if (!busAddress.isEmpty()) {
        ASSERT_TRUE(waitUntil(first, [&] { return !cardIsOpen(busAddress); }));
    }

    // 0 means the second copy left by itself; 124 would mean timeout had to end it.
    EXPECT_EQ(runToEnd(environment), 0);
    EXPECT_EQ(first.state(), QProcess::Running) << "the first copy keeps running";
    if (!busAddress.isEmpty()) {
        EXPECT_TRUE(cardIsOpen(busAddress)) << "a second start opens the running copy's card";
    }
    first.terminate();
    first.waitForFinished(5000);
}

TEST(SingleInstanceTest, SecondCopyOnTheSameBusExitsWithZero) {
    PrivateBus bus;
    ASSERT_FALSE(bus.address().isEmpty());
    QTemporaryDir home;
    expectSecondCopyExitsAtOnce(bus.address(), home.path());
}

TEST(SingleInstanceTest, WithoutABusALockFileDecides) {
    QTemporaryDir home;
    expectSecondCopyExitsAtOnce({}, home.path());
}

TEST(SingleInstanceTest, WithoutADisplayItSaysSoAndExitsWithOne) {
    QTemporaryDir home;
    // An empty string leaves DISPLAY unset. ":4093" sets a display that the test expects to have
    // no server.
    for (const char* display : {"", ":4093"}) {
        SCOPED_TRACE(display);
        QProcessEnvironment environment = environmentFor({}, home.path());
        // Removing the offscreen platform and WAYLAND_DISPLAY makes the program look for a real
        // display.
        environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
        environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
        if (*display)
            environment.insert(QStringLiteral("DISPLAY"), QString::fromLatin1(display));
        QProcess program;
        program.setProcessEnvironment(environment);
        program.start(QStringLiteral(TOBRIN_EXECUTABLE), {});
        ASSERT_TRUE(program.waitForFinished(20000));
        EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(program.exitCode(), 1);
        EXPECT_EQ(program.readAllStandardError(), "Tobrin needs a graphical session (no display found).\n");
    }
}

TEST(QuitOnSignalTest, TerminateEndsTheProgramInAnOrderlyWay) {
    PrivateBus bus;
    QTemporaryDir home;
    QProcess program;
    program.setProcessEnvironment(environmentFor(bus.address(), home.path()));
    program.start(QStringLiteral(TOBRIN_EXECUTABLE), {});
    ASSERT_TRUE(program.waitForStarted(5000));
    const qint64 pid = program.processId();
    // Sending SIGTERM before the handler is in place would kill the program outright. Waiting
    // until SigCgt shows SIGTERM caught closes that race.
    ASSERT_TRUE(waitUntil(program, [pid] { return catchesTerminate(pid); }));

    program.terminate();
    ASSERT_TRUE(program.waitForFinished(10000));
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit) << "the signal must not kill it outright";
    EXPECT_EQ(program.exitCode(), 0);
}

} // namespace
