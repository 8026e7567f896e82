/*
 * Starts the built executable twice with the same environment. It expects the second copy to exit
 * with status 0 while the first keeps running. One case runs on a private D-Bus session bus. The
 * other gives a bus address that cannot be reached, so the bus cannot be what decides.
 */
#include <QDeadlineTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

namespace {

// A private session bus for the test, so a desktop session's bus is never touched.
class PrivateBus {
public:
    // Runs dbus-daemon in the foreground and waits up to five seconds for the first line it
    // prints, which with --print-address is the bus address. If the daemon never starts, address()
    // stays empty and the test asserts on that.
    PrivateBus() {
        m_daemon.start(
            QStringLiteral("dbus-daemon"),
            {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--print-address")});
        if (!m_daemon.waitForStarted(5000))
            return;
        QDeadlineTimer deadline(5000);
        while (!m_daemon.canReadLine() && !deadline.hasExpired())
            m_daemon.waitForReadyRead(100);
        m_address = QString::fromUtf8(m_daemon.readLine()).trimmed();
    }
    // Kills the daemon when the object goes out of scope, so the bus lasts exactly as long as the
    // test.
    ~PrivateBus() {
        m_daemon.kill();
        m_daemon.waitForFinished();
    }
    QString address() const { return m_address; }

private:
    QProcess m_daemon;
    QString m_address;
};

// Offscreen Qt, no DISPLAY, and config and runtime directories inside the temporary home, so the
// two copies share state only with each other. An empty bus address becomes a socket path that is
// not expected to exist.
QProcessEnvironment environmentFor(const QString& busAddress, const QString& home) {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/config"));
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), home);
    environment.remove(QStringLiteral("DISPLAY"));
    if (busAddress.isEmpty())
        environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"),
                           QStringLiteral("unix:path=/nonexistent"));
    else
        environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), busAddress);
    return environment;
}

void expectSecondCopyExitsAtOnce(const QProcessEnvironment& environment) {
    QProcess first;
    first.setProcessEnvironment(environment);
    first.start(QStringLiteral(TOBRIN_EXECUTABLE), {});
    ASSERT_TRUE(first.waitForStarted(5000));
    // The first copy needs a moment to claim its name; poll until a second copy is turned away.
    int exitCode = -1;
    QDeadlineTimer deadline(30000);
    // Each try gives the second copy ten seconds. A copy still running after that is killed, and
    // the loop tries again after 100 ms until 30 seconds have passed. If no try finished, exitCode
    // stays -1 and the check fails.
    while (!deadline.hasExpired()) {
        QProcess second;
        second.setProcessEnvironment(environment);
        second.start(QStringLiteral(TOBRIN_EXECUTABLE), {});
        if (second.waitForFinished(10000)) {
            exitCode = second.exitCode();
            break;
        }
        second.kill();
        second.waitForFinished();
        QThread::msleep(100);
    }
    EXPECT_EQ(exitCode, 0);
    // On failure, the message carries what the first copy wrote to standard error.
    EXPECT_EQ(first.state(), QProcess::Running)
        << "the first copy keeps running; it said: " << first.readAllStandardError().toStdString();
    first.terminate();
    first.waitForFinished(5000);
}

TEST(SingleInstanceTest, SecondCopyOnTheSameBusExitsWithZero) {
    PrivateBus bus;
    ASSERT_FALSE(bus.address().isEmpty());
    QTemporaryDir home;
    expectSecondCopyExitsAtOnce(environmentFor(bus.address(), home.path()));
}

TEST(SingleInstanceTest, WithoutABusALockFileDecides) {
    QTemporaryDir home;
    expectSecondCopyExitsAtOnce(environmentFor({}, home.path()));
}

} // namespace
