// SPDX-License-Identifier: GPL-3.0-or-later
#include "DbusDaemon.h"
#include "TemporaryFolder.h"
#include "core/monitors/BatteryMonitor.h"
#include "platform/fake/ManualScheduler.h"
#include "platform/linux/SysfsPowerSource.h"
#include "platform/linux/UPowerSource.h"

#include <map>

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace {

using Tree = std::map<std::string, std::string>;

// Writes "supply/attribute" files under the folder.
void plant(const tobrin::test::TemporaryFolder& root, const Tree& tree) {
    // Each key is "supply/attribute". The value gets a trailing newline, as sysfs attribute files
    // have.
    for (const auto& [path, value] : tree) {
        const QString file = QString::fromStdString(root.filePath(path));
        // section(…, 0, -2) keeps everything before the last '/', so the supply's folder exists
        // before its file is opened.
        QDir().mkpath(file.section(QLatin1Char('/'), 0, -2));
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        out.write(QByteArray::fromStdString(value + "\n"));
    }
}

// In the expected readings, the third field follows a "Charging" status, so "Full" gives false.
// The fourth follows a Mains supply's online flag.
TEST(SysfsPowerSupply, ReadsTheSystemBatteriesAndTheMains) {
    struct Case {
        const char* what;
        Tree tree;
        std::optional<BatteryReading> expected;
    };
    // Worked cases. Two batteries at 10/20 and 30/30 energy give (10+30)/(20+30) = 80%, not the
    // 75% mean of 50% and 100%. Charge counters at 5200/5000 would be 104% and read as 100. A
    // capacity of 250 is rejected rather than clamped. Device-scope, absent or malformed batteries
    // are skipped, so a good BAT1 beside an unreadable BAT0 gives its 33% alone.
    const Case cases[] = {
        {"a desktop", {{"AC/type", "Mains"}, {"AC/online", "1"}}, std::nullopt},
        {"capacity on battery",
         {{"BAT0/type", "Battery"},
          {"BAT0/capacity", "57"},
          {"BAT0/status", "Discharging"},
          {"AC/type", "Mains"},
          {"AC/online", "0"}},
         BatteryReading{57, 100, false, false}},
        {"charging on mains",
         {{"BAT0/type", "Battery"},
          {"BAT0/capacity", "80"},
          {"BAT0/status", "Charging"},
          {"AC/type", "Mains"},
          {"AC/online", "1"}},
         BatteryReading{80, 100, true, true}},
        {"full on mains",
         {{"BAT0/type", "Battery"},
          {"BAT0/capacity", "100"},
          {"BAT0/status", "Full"},
          {"ADP1/type", "Mains"},
          {"ADP1/online", "1"}},
         BatteryReading{100, 100, false, true}},
        {"two batteries weighted by energy",
         {{"BAT0/type", "Battery"},
          {"BAT0/energy_now", "10000000"},
          {"BAT0/energy_full", "20000000"},
          {"BAT1/type", "Battery"},
          {"BAT1/energy_now", "30000000"},
          {"BAT1/energy_full", "30000000"}},
         BatteryReading{80, 100, false, false}},
        {"charge counters, worn past full",
         {{"BAT0/type", "Battery"}, {"BAT0/charge_now", "5200"}, {"BAT0/charge_full", "5000"}},
         BatteryReading{100, 100, false, false}},
        {"a mouse battery is not the computer's",
         {{"hidpp_battery_0/type", "Battery"},
          {"hidpp_battery_0/scope", "Device"},
          {"hidpp_battery_0/capacity", "5"}},
         std::nullopt},
        {"an absent battery",
         {{"BAT1/type", "Battery"}, {"BAT1/present", "0"}, {"BAT1/capacity", "50"}},
         std::nullopt},
        {"malformed values",
         {{"BAT0/type", "Battery"},
          {"BAT0/capacity", "lots"},
          {"BAT0/energy_now", "-5"},
          {"BAT0/energy_full", "0"}},
         std::nullopt},
        {"a capacity past 100 is no percentage",
         {{"BAT0/type", "Battery"}, {"BAT0/capacity", "250"}},
         std::nullopt},
        {"a malformed battery beside a good one",
         {{"BAT0/type", "Battery"},
          {"BAT0/capacity", "\xff\xfe"},
          {"BAT1/type", "Battery"},
          {"BAT1/capacity", "33"}},
         BatteryReading{33, 100, false, false}},
    };
    for (const Case& c : cases) {
        // Each case plants into a fresh folder, so files from one tree never leak into the next.
        tobrin::test::TemporaryFolder root;
        plant(root, c.tree);
        EXPECT_EQ(SysfsPowerSource::read(QString::fromStdString(root.path())), c.expected) << c.what;
    }
    // A folder that does not exist reads as no battery.
    EXPECT_EQ(SysfsPowerSource::read(QStringLiteral("/nonexistent/power_supply")), std::nullopt);
}

TEST(SysfsPowerSupply, PollsSlowlyOnlyWhileThereIsABattery) {
    tobrin::test::TemporaryFolder root;
    plant(root, {{"AC/type", "Mains"}, {"AC/online", "1"}});
    ManualScheduler time;
    SysfsPowerSource source(QString::fromStdString(root.path()), time, UdevEvents::ignore);
    BatteryMonitor battery(source);
    battery.start();
    EXPECT_TRUE(battery.started());
    EXPECT_FALSE(battery.hasBattery());
    // With only a Mains supply nothing is scheduled, so no poll ever runs.
    EXPECT_FALSE(time.hasPending()) << "a desktop is never polled";

    tobrin::test::TemporaryFolder laptop;
    plant(laptop,
          {{"BAT0/type", "Battery"}, {"BAT0/capacity", "30"}, {"AC/type", "Mains"}, {"AC/online", "0"}});
    SysfsPowerSource laptopSource(QString::fromStdString(laptop.path()), time, UdevEvents::ignore);
    BatteryMonitor laptopBattery(laptopSource);
    int lows = 0;
    laptopBattery.onLow = [&] { ++lows; };
    laptopBattery.start();
    EXPECT_EQ(laptopBattery.percent(), 30);
    // plant() rewrites only the capacity file; the other attributes planted above stay.
    plant(laptop, {{"BAT0/capacity", "19"}});
    // One unit short of pollInterval the old 30% is still shown. The final unit runs the poll,
    // which reads 19% and fires onLow once.
    time.advance(SysfsPowerSource::pollInterval - 1);
    EXPECT_EQ(laptopBattery.percent(), 30);
    time.advance(1);
    EXPECT_EQ(laptopBattery.percent(), 19);
    EXPECT_EQ(lows, 1);
}

// UPower's two objects as a peer on a private bus that stands in for the system
// bus. A virtual object answers GetAll itself, so a property can be left out.
class FakeProperties final : public QDBusVirtualObject {
public:
    QVariantMap properties;

    QString introspect(const QString&) const override { return {}; }
    // Only GetAll is answered, and it returns the whole map as the reply's single argument. Any
    // other member returns false, leaving the message unhandled. A property missing from the map
    // is therefore simply absent from the answer.
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
        if (message.member() != QLatin1String("GetAll"))
            return false;
        return connection.send(message.createReply(QVariantList{properties}));
    }
};

const QString upower = QStringLiteral("org.freedesktop.UPower");
const QString managerPath = QStringLiteral("/org/freedesktop/UPower");
const QString devicePath = QStringLiteral("/org/freedesktop/UPower/devices/DisplayDevice");

// Three connections share one private daemon. listener carries the monitor. service owns the
// UPower name and its objects. impostor sends look-alike signals from a different sender.
struct UPowerFixture : testing::Test {
    tobrin::test::DbusDaemon daemon;
    // These connections start unconnected and are replaced in SetUp.
    QDBusConnection listener{QString()};
    QDBusConnection service{QString()};
    QDBusConnection impostor{QString()};
    FakeProperties device;
    FakeProperties manager;
    tobrin::test::TemporaryFolder sysfs;
    ManualScheduler time;
    std::unique_ptr<UPowerSource> source;
    std::unique_ptr<BatteryMonitor> battery;
    int plugChanges = 0;

    void SetUp() override {
        ASSERT_TRUE(daemon.start()) << daemon.error();
        const QString address = QString::fromStdString(daemon.address());
        listener = QDBusConnection::connectToBus(address, QStringLiteral("listener"));
        service = QDBusConnection::connectToBus(address, QStringLiteral("upower"));
        impostor = QDBusConnection::connectToBus(address, QStringLiteral("impostor"));
        ASSERT_TRUE(listener.isConnected() && service.isConnected() && impostor.isConnected());
        // A Percentage of 57.4 is expected to read as 57.
        device.properties = {{"Type", 2u}, {"IsPresent", true}, {"Percentage", 57.4}, {"State", 2u}};
        manager.properties = {{"OnBattery", true}};
        // The sysfs fallback reads 77, so a test can tell which source supplied a figure.
        plant(sysfs, {{"BAT0/type", "Battery"}, {"BAT0/capacity", "77"}});
    }

    void TearDown() override {
        // The monitor and source are released before the named connections are removed, since the
        // source was built on listener.
        battery.reset();
        source.reset();
        for (const char* name : {"listener", "upower", "impostor"})
            QDBusConnection::disconnectFromBus(QString::fromLatin1(name));
    }

    // The objects are registered before the name is claimed, so GetAll can be answered as soon as
    // the name appears on the bus.
    void offerUPower() {
        ASSERT_TRUE(service.registerVirtualObject(devicePath, &device));
        ASSERT_TRUE(service.registerVirtualObject(managerPath, &manager));
        ASSERT_TRUE(service.registerService(upower));
    }

    void startMonitor() {
        // UPowerSource wraps a SysfsPowerSource as fallback. Startup completes over the bus, so
        // the test pumps the loop until started() holds.
        source = std::make_unique<UPowerSource>(
            listener, std::make_unique<SysfsPowerSource>(QString::fromStdString(sysfs.path()), time,
                                                         UdevEvents::ignore));
        battery = std::make_unique<BatteryMonitor>(*source);
        battery->onPlugChange = [this] { ++plugChanges; };
        battery->start();
        ASSERT_TRUE(waitUntil([&] { return battery->started(); }));
    }

    // Returns the condition's final value, so a timeout after 10 s makes the caller's ASSERT fail
    // rather than hang.
    static bool waitUntil(const std::function<bool()>& condition) {
        const QDeadlineTimer deadline(10000);
        while (!condition() && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        return condition();
    }

    // The signal has no destination, so every connection on the bus may see it. `invalidated`
    // names properties whose new values are not sent and must be fetched again.
    static void changed(QDBusConnection& from, const QString& path, const QString& interface,
                        const QVariantMap& values, const QStringList& invalidated = {}) {
        QDBusMessage signal = QDBusMessage::createSignal(
            path, QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("PropertiesChanged"));
        signal << interface << values << invalidated;
        from.send(signal);
        // Once answered, everything this connection sent before has been routed.
        from.call(QDBusMessage::createMethodCall(
            QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
            QStringLiteral("org.freedesktop.DBus.Peer"), QStringLiteral("Ping")));
    }
};

// The impostor's signals go first, and each changed() waits for a Ping round trip. By the time the
// service's State change shows up as charging(), the impostor's signals have therefore been
// delivered. The percent stays 57 and plugChanges stays 0, so they were ignored.
TEST_F(UPowerFixture, FollowsTheDisplayDeviceAndOnBattery) {
    offerUPower();
    startMonitor();
    EXPECT_TRUE(source->usesUPower());
    EXPECT_TRUE(battery->hasBattery());
    EXPECT_EQ(battery->percent(), 57);
    EXPECT_FALSE(battery->pluggedIn());

    // Look-alike signals from another program change nothing.
    changed(impostor, managerPath, upower, {{"OnBattery", false}});
    changed(impostor, devicePath, QStringLiteral("org.freedesktop.UPower.Device"), {{"Percentage", 3.0}});
    changed(service, devicePath, QStringLiteral("org.freedesktop.UPower.Device"), {{"State", 1u}});
    ASSERT_TRUE(waitUntil([&] { return battery->charging(); }));
    EXPECT_EQ(battery->percent(), 57);
    EXPECT_EQ(plugChanges, 0);

    changed(service, managerPath, upower, {{"OnBattery", false}});
    ASSERT_TRUE(waitUntil([&] { return battery->pluggedIn(); }));
    EXPECT_EQ(plugChanges, 1);

    device.properties["Percentage"] = 61.0;
    // The change carries no values and only invalidates Percentage. The monitor must call GetAll
    // again, which now answers 61.
    changed(service, devicePath, QStringLiteral("org.freedesktop.UPower.Device"), {}, {"Percentage"});
    ASSERT_TRUE(waitUntil([&] { return battery->percent() == 61; }));
}

// Releasing and reclaiming the name makes the monitor ask the new owner. It gets 12% and OnBattery
// false, which counts as exactly one plug change.
TEST_F(UPowerFixture, ARestartedUPowerIsAskedAgain) {
    offerUPower();
    startMonitor();
    ASSERT_TRUE(service.unregisterService(upower));
    device.properties["Percentage"] = 12.0;
    manager.properties["OnBattery"] = false;
    ASSERT_TRUE(service.registerService(upower));
    ASSERT_TRUE(waitUntil([&] { return battery->percent() == 12; }));
    EXPECT_TRUE(battery->pluggedIn());
    EXPECT_EQ(plugChanges, 1);
}

TEST_F(UPowerFixture, ADeviceWithoutACharge) {
    struct Case {
        const char* what;
        QVariantMap properties;
    };
    const Case cases[] = {
        {"no percentage", {{"Type", 2u}, {"IsPresent", true}, {"State", 2u}}},
        {"a desktop's display device", {{"Type", 0u}, {"IsPresent", false}, {"Percentage", 0.0}}},
        {"a percentage that is no number",
         {{"Type", 2u}, {"IsPresent", true}, {"Percentage", QStringLiteral("x")}}},
    };
    // reading() returns no battery when Percentage is missing, when the device is not present, or
    // when the percentage is not a number.
    for (const Case& c : cases)
        EXPECT_EQ(UPowerSource::reading(c.properties, {{"OnBattery", true}}), std::nullopt) << c.what;

    device.properties = cases[0].properties;
    offerUPower();
    startMonitor();
    // UPower stays the source even though it reports no battery: the sysfs 77% is not used.
    // percent() then reads 100.
    EXPECT_TRUE(source->usesUPower());
    EXPECT_FALSE(battery->hasBattery());
    EXPECT_EQ(battery->percent(), 100);
}

TEST_F(UPowerFixture, WithoutUPowerTheKernelsFiguresAreUsed) {
    // No UPower name is ever registered, so the source falls back to the sysfs tree and reads 77%.
    startMonitor();
    EXPECT_FALSE(source->usesUPower());
    EXPECT_TRUE(battery->hasBattery());
    EXPECT_EQ(battery->percent(), 77);
}

} // namespace
