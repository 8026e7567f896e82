// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/launch/MonitorWiring.h"

#include "core/monitors/BatteryMonitor.h"
#include "core/monitors/DownloadsWatcher.h"
#include "core/monitors/VolumeMonitor.h"
#include "core/state/NotchState.h"
#include "platform/fake/ManualScheduler.h"
#include "platform/fake/MemorySettingsStore.h"
#include "platform/fake/MonitorFakes.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

namespace {

struct WiringFixture : testing::Test {
    ManualScheduler time;
    MemorySettingsStore settings;
    // NotchState gets the manual scheduler, so how long a peek stays is measured in virtual time.
    NotchState state{settings, time};
    FakeAudioOutput output;
    VolumeMonitor volume{output};
    FakePowerSource power;
    BatteryMonitor battery{power};
    FakeDownloadFolder folder;
    DownloadsWatcher downloads{folder, time};
    // wireDownloads() receives this object. Its setting arrives on a later event-loop turn, which
    // settle() lets run.
    QObject context;

    void SetUp() override {
        // Two outputs with distinct levels and descriptions. speakers is made default in SetUp, so
        // makeDefault("usb") later counts as a device change.
        output.devices[QStringLiteral("speakers")] = {{0.5f, false}, QStringLiteral("Speakers")};
        output.devices[QStringLiteral("usb")] = {{0.7f, false}, QStringLiteral("USB Headphones")};
        MonitorWiring::wireVolume(state, volume);
        MonitorWiring::wireBattery(state, battery);
        volume.start();
        output.makeDefault(QStringLiteral("speakers"));
        // The starting reading is 50%, unplugged. The charger and unplugged cases below change
        // from it.
        power.reading = BatteryReading{50, 100, false, false};
        battery.start();
    }

    // Lets the queued setting subscription run.
    static void settle() { QCoreApplication::processEvents(); }

    // The current peek stays for `seconds` and not longer.
    void expectShownFor(double seconds, const char* what) {
        // Checks 0.05 s on each side of the expected duration. For 1.6 s the peek is still shown
        // at 1.55 s and gone at 1.65 s.
        time.advance(seconds - 0.05);
        EXPECT_TRUE(state.peek()) << what;
        time.advance(0.1);
        EXPECT_FALSE(state.peek()) << what;
    }
};

TEST_F(WiringFixture, EachMonitorEventRaisesItsPeekForItsTime) {
    struct Case {
        const char* what;
        std::function<void()> event;
        Peek peek;
        double seconds;
    };
    // All cases run in order on one fixture. Each one ends with its peek gone, so the next event
    // starts from an empty state. The charger, unplugged and low cases each depend on the reading
    // left by the one before.
    const Case cases[] = {
        {"volume",
         [&] {
             output.change(QStringLiteral("speakers"), {0.8f, false});
         },
         Peek::volume(0.8f, false), 1.6},
        {"mute",
         [&] {
             output.change(QStringLiteral("speakers"), {0.8f, true});
         },
         Peek::volume(0.8f, true), 1.6},
        {"device", [&] { output.makeDefault(QStringLiteral("usb")); },
         Peek::device(QStringLiteral("USB Headphones")), 3},
        {"charger",
         [&] {
             power.set(BatteryReading{50, 100, true, true});
         },
         Peek::battery(50, true), 3},
        {"unplugged",
         [&] {
             power.set(BatteryReading{50, 100, false, false});
         },
         Peek::battery(50, false), 3},
        {"low",
         [&] {
             // Dropping to 10% while unplugged raises lowBattery rather than an ordinary battery
             // peek, and it stays for 5 s.
             power.set(BatteryReading{10, 100, false, false});
         },
         Peek::lowBattery(10), 5},
    };
    for (const Case& c : cases) {
        c.event();
        ASSERT_TRUE(state.peek()) << c.what;
        EXPECT_EQ(*state.peek(), c.peek) << c.what;
        expectShownFor(c.seconds, c.what);
    }
}

// The show settings are consulted as each event happens, not at wiring time. With all three off,
// nothing shows. Turning volume back on shows the very next volume change, now from usb, which
// became the default above.
TEST_F(WiringFixture, TheSettingsAreReadWhenTheEventComes) {
    state.setShowVolume(false);
    state.setShowDevices(false);
    state.setShowPower(false);
    output.change(QStringLiteral("speakers"), {0.9f, false});
    output.makeDefault(QStringLiteral("usb"));
    power.set(BatteryReading{5, 100, true, true});
    // Even an unplugged 5% reading raises no peek while power is off. In quiet mode, by contrast,
    // low battery still shows.
    power.set(BatteryReading{5, 100, false, false});
    EXPECT_FALSE(state.peek());

    state.setShowVolume(true);
    output.change(QStringLiteral("usb"), {0.2f, false});
    ASSERT_TRUE(state.peek());
    EXPECT_EQ(*state.peek(), Peek::volume(0.2f, false));
}

// Quiet mode hides the charger peek but still lets lowBattery at 9% through.
TEST_F(WiringFixture, LowBatteryShowsWhileQuietAndTheChargerDoesNot) {
    state.setQuiet(true);
    power.set(BatteryReading{50, 100, true, true});
    EXPECT_FALSE(state.peek());
    power.set(BatteryReading{9, 100, false, false});
    ASSERT_TRUE(state.peek());
    EXPECT_EQ(*state.peek(), Peek::lowBattery(9));
}

// Until settle() runs, the watcher stays idle, and the default leaves it off. Turning the setting
// on starts it with an empty note. A finished download then raises a download peek for 4 s.
// Turning the setting off stops the watcher, so later.pdf raises nothing even after 5 s.
TEST_F(WiringFixture, DownloadsFollowTheirSettingFromLaunch) {
    folder.files["old.zip"] = 10;
    MonitorWiring::wireDownloads(state, downloads, &context);
    EXPECT_FALSE(downloads.isWatching()) << "the launch value arrives on a later turn";
    settle();
    EXPECT_FALSE(downloads.isWatching()) << "downloadAlerts is off by default";

    state.setDownloadAlerts(true);
    settle();
    EXPECT_TRUE(downloads.isWatching());
    EXPECT_TRUE(state.downloadsNote().isEmpty());

    folder.write("report.pdf", 2048);
    time.advance(1.2);
    ASSERT_TRUE(state.peek());
    EXPECT_EQ(*state.peek(), Peek::download(QStringLiteral("report.pdf")));
    expectShownFor(4, "download");

    state.setDownloadAlerts(false);
    settle();
    EXPECT_FALSE(downloads.isWatching());
    folder.write("later.pdf", 10);
    time.advance(5);
    EXPECT_FALSE(state.peek());
}

// With the setting on and the folder unlistable, the watcher is denied and the state carries the
// note built from the folder's path. Turning the setting off clears the note, and turning it on
// again calls start() anew.
TEST_F(WiringFixture, AnUnreadableFolderSaysSoUntilTheSettingGoesOff) {
    folder.listable = false;
    state.setDownloadAlerts(true);
    MonitorWiring::wireDownloads(state, downloads, &context);
    settle();
    EXPECT_TRUE(downloads.denied());
    EXPECT_EQ(state.downloadsNote(), MonitorWiring::downloadsNote(folder.path()));
    EXPECT_TRUE(state.downloadsNote().contains(folder.path()));

    state.setDownloadAlerts(false);
    settle();
    EXPECT_TRUE(state.downloadsNote().isEmpty());

    // Turning it on again retries.
    folder.listable = true;
    state.setDownloadAlerts(true);
    settle();
    EXPECT_TRUE(downloads.isWatching());
    EXPECT_TRUE(state.downloadsNote().isEmpty());
}

TEST_F(WiringFixture, TheVolumeIsPutBackAfterAKeyboardLock) {
    // save() records the monitor's current level, and restore() writes it back once, then forgets
    // it.
    MonitorWiring::SavedVolume saved(volume);
    output.change(QStringLiteral("speakers"), {0.4f, false});
    saved.save();
    ASSERT_TRUE(saved.saved());
    EXPECT_EQ(*saved.saved(), (AudioLevel{0.4f, false}));

    // Something changes the sound while the keyboard is locked.
    output.change(QStringLiteral("speakers"), {1.0f, true});
    // writes is cleared so the count below covers only what restore() writes.
    output.writes.clear();
    saved.restore();
    EXPECT_FALSE(saved.saved());
    EXPECT_EQ(volume.current(), (AudioLevel{0.4f, false}));
    EXPECT_EQ(output.writes.size(), 2U);

    // An unlock without a saved volume writes nothing.
    output.writes.clear();
    // saved() is empty after the first restore, so this second call writes nothing.
    saved.restore();
    EXPECT_TRUE(output.writes.empty());
}

} // namespace
