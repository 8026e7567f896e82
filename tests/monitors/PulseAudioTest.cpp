// SPDX-License-Identifier: GPL-3.0-or-later
#include "PulseServer.h"
#include "core/monitors/VolumeMonitor.h"
#include "platform/fake/ManualScheduler.h"
#include "platform/linux/PulseAudioOutput.h"
#include "platform/linux/QtScheduler.h"

#include <QCoreApplication>
#include <QDeadlineTimer>

#include <gtest/gtest.h>

// The volume monitor on libpulse against a real PulseAudio server, driven with pactl.

namespace {

// Each test gets its own PulseAudio server. SetUp waits until the monitor has found the default
// sink named "speakers".
struct PulseFixture : testing::Test {
    PulseServer server;
    QtScheduler scheduler;
    std::unique_ptr<PulseAudioOutput> output;
    std::unique_ptr<VolumeMonitor> volume;
    std::vector<std::pair<float, bool>> changes;
    std::vector<QString> devices;

    void SetUp() override {
        ASSERT_TRUE(server.start()) << server.error();
        output = std::make_unique<PulseAudioOutput>(scheduler, QString::fromStdString(server.address()));
        volume = std::make_unique<VolumeMonitor>(*output);
        volume->onChange = [this](float level, bool muted) { changes.emplace_back(level, muted); };
        volume->onDevice = [this](const QString& name) { devices.push_back(name); };
        volume->start();
        ASSERT_TRUE(waitUntil([&] { return volume->device() == QStringLiteral("speakers"); }));
    }

    // Runs the event loop until the condition holds, or 10 s.
    static bool waitUntil(const std::function<bool()>& condition) {
        const QDeadlineTimer deadline(10000);
        while (!condition() && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        return condition();
    }

    // A failing ASSERT here returns only from this helper; the calling test keeps running with the
    // failure recorded.
    void pactl(const std::vector<std::string>& arguments) { ASSERT_TRUE(server.pactl(arguments)); }
};

// pactl percentages arrive as fractions: 40% becomes 0.40. A mute change repeats the level with
// muted set, and 150% arrives as 1.5, unclamped. The default sink never changes, so no device is
// reported.
TEST_F(PulseFixture, VolumeAndMuteChangesArriveAsFractionsOfTheNormalVolume) {
    pactl({"set-sink-volume", "speakers", "40%"});
    ASSERT_TRUE(waitUntil([&] { return !changes.empty(); }));
    EXPECT_NEAR(changes.back().first, 0.40f, 0.001);
    EXPECT_FALSE(changes.back().second);

    pactl({"set-sink-mute", "speakers", "1"});
    ASSERT_TRUE(waitUntil([&] { return changes.size() >= 2; }));
    EXPECT_NEAR(changes.back().first, 0.40f, 0.001);
    EXPECT_TRUE(changes.back().second);

    // Amplified past the normal volume: reported as it is; the bar clamps it when drawing.
    pactl({"set-sink-volume", "speakers", "150%"});
    ASSERT_TRUE(waitUntil([&] { return changes.size() >= 3; }));
    EXPECT_NEAR(changes.back().first, 1.5f, 0.001);
    EXPECT_TRUE(devices.empty());
}

// The report uses the sink's description, while device() keeps the sink name "usb". An empty
// description is reported as "Sound output".
TEST_F(PulseFixture, ANewDefaultSinkIsReportedByItsDescription) {
    pactl({"load-module", "module-null-sink", "sink_name=usb",
           "sink_properties='device.description=\"USB Headphones\"'"});
    pactl({"set-default-sink", "usb"});
    ASSERT_TRUE(waitUntil([&] { return !devices.empty(); }));
    EXPECT_EQ(devices, std::vector<QString>{QStringLiteral("USB Headphones")});
    EXPECT_EQ(volume->device(), QStringLiteral("usb"));

    // A sink without a description gets the general name.
    pactl({"load-module", "module-null-sink", "sink_name=bare", "sink_properties='device.description=\"\"'"});
    pactl({"set-default-sink", "bare"});
    ASSERT_TRUE(waitUntil([&] { return devices.size() >= 2; }));
    EXPECT_EQ(devices.back(), QStringLiteral("Sound output"));
}

TEST_F(PulseFixture, DeviceNamesAreCutAndLoseDirectionMarks) {
    // 20,000 characters still list; the views would lay all of them out for a peek.
    const std::string name = "Speakers \u202e3pm.exe" + std::string(20000, 'x');
    pactl({"load-module", "module-null-sink", "sink_name=long",
           "sink_properties='device.description=\"" + name + "\"'"});
    pactl({"set-default-sink", "long"});
    ASSERT_TRUE(waitUntil([&] { return !devices.empty(); }));
    EXPECT_TRUE(devices.back().startsWith(QStringLiteral("Speakers 3pm.exexxx")))
        << devices.back().left(40).toStdString();
    EXPECT_EQ(devices.back().size(), 1000);
    // description() also returns 1000 characters, so only the cut text is stored.
    EXPECT_EQ(output->description(QStringLiteral("long")).size(), 1000) << "the long text is not kept";
}

TEST_F(PulseFixture, RestoreWritesTheSavedVolumeBack) {
    pactl({"set-sink-volume", "speakers", "30%"});
    ASSERT_TRUE(waitUntil([&] { return !changes.empty(); }));
    const AudioLevel saved = volume->current();
    pactl({"set-sink-volume", "speakers", "90%"});
    pactl({"set-sink-mute", "speakers", "1"});
    // The wait covers both the 90% and the mute arriving before restore() runs, so the restore is
    // what brings the level back.
    ASSERT_TRUE(waitUntil([&] { return volume->current().muted && volume->current().volume > 0.8f; }));

    volume->restore(saved.volume, saved.muted);
    // It waits for unmuted and below 0.35, then checks that the level is the saved 0.30.
    ASSERT_TRUE(waitUntil([&] { return !volume->current().muted && volume->current().volume < 0.35f; }));
    EXPECT_NEAR(volume->current().volume, 0.30f, 0.001);
}

TEST_F(PulseFixture, TheMonitorSurvivesTheServerGoingAwayAndReconnects) {
    server.kill();
    // Losing the server leaves device() at its last value rather than clearing it.
    ASSERT_TRUE(waitUntil([&] { return !output->isConnected(); }));
    EXPECT_EQ(volume->device(), QStringLiteral("speakers")) << "the last figures stay";

    ASSERT_TRUE(server.start()) << server.error();
    ASSERT_TRUE(waitUntil([&] { return output->isConnected(); }));
    // The wait for the speakers level to be known comes before setting 25%, so the new level is
    // seen as a change after reconnecting.
    ASSERT_TRUE(waitUntil([&] { return output->level(QStringLiteral("speakers")).has_value(); }));
    pactl({"set-sink-volume", "speakers", "25%"});
    ASSERT_TRUE(
        waitUntil([&] { return !changes.empty() && std::abs(changes.back().first - 0.25f) < 0.001f; }));
}

// A sink whose description is too long for libpulse breaks every listing of the sinks: the
// connection comes up and fails a moment later. That is a server away, not one to hammer.
TEST(PulseAudioOutput, AServerThatBreaksTheListingIsRetriedAtGrowingIntervals) {
    PulseServer server;
    ASSERT_TRUE(server.start()) << server.error();
    ASSERT_TRUE(server.pactl({"load-module", "module-null-sink", "sink_name=broken",
                              "sink_properties=device.description=" + std::string(65536, 'x')}));
    ManualScheduler scheduler;
    PulseAudioOutput output(scheduler, QString::fromStdString(server.address()));
    output.start();
    const auto waitForRetry = [&] {
        const QDeadlineTimer deadline(10000);
        while (!scheduler.hasPending() && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        return scheduler.hasPending();
    };
    ASSERT_TRUE(waitForRetry()) << "the broken listing ends the connection";
    // The retry intervals double from 1 s and are capped at 30 s. For each delay, the retry is
    // still pending 0.25 s before it and has fired at the delay. That connection breaks again and
    // schedules the next retry, which waitForRetry() waits for.
    for (const double delay : {1.0, 2.0, 4.0, 8.0, 16.0, 30.0, 30.0}) {
        // Quarters add up exactly in virtual time.
        scheduler.advance(delay - 0.25);
        EXPECT_TRUE(scheduler.hasPending()) << "connected again before " << delay << " s";
        scheduler.advance(0.25);
        EXPECT_FALSE(scheduler.hasPending()) << "not connected again after " << delay << " s";
        ASSERT_TRUE(waitForRetry()) << "after " << delay << " s";
    }

    // Once the sink is gone the next connection lists the rest, and the intervals start over.
    ASSERT_TRUE(server.pactl({"unload-module", "module-null-sink"}));
    ASSERT_TRUE(server.pactl({"load-module", "module-null-sink", "sink_name=speakers"}));
    // The listing failed before the server's answer about the default sink came, so none is known.
    EXPECT_FALSE(output.defaultDevice().has_value()) << "the server's answers after the sinks never came";
    // Advancing 30 s fires the pending retry at the capped interval. This connection can list the
    // remaining sinks.
    scheduler.advance(30);
    const QDeadlineTimer deadline(10000);
    while (!output.defaultDevice() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    ASSERT_EQ(output.defaultDevice(), QStringLiteral("speakers"));
    ASSERT_TRUE(server.pactl({"load-module", "module-null-sink", "sink_name=broken",
                              "sink_properties=device.description=" + std::string(65536, 'x')}));
    ASSERT_TRUE(waitForRetry()) << "reading the new sink ends the connection";
    // After a successful connection breaks, the next retry comes after 1 s again: pending at 0.75
    // s, fired at 1.0 s.
    scheduler.advance(0.75);
    EXPECT_TRUE(scheduler.hasPending());
    scheduler.advance(0.25);
    EXPECT_FALSE(scheduler.hasPending()) << "a server that was fine is looked for again after 1 s";
}

TEST(PulseAudioOutput, NoServerMeansNoDeviceAndNoCrash) {
    QtScheduler scheduler;
    tobrin::test::TemporaryFolder nowhere;
    // The socket path is inside an empty temporary folder, so nothing listens there.
    PulseAudioOutput output(scheduler, QString::fromStdString("unix:" + nowhere.filePath("no-socket")));
    VolumeMonitor volume(output);
    volume.start();
    QCoreApplication::processEvents();
    EXPECT_FALSE(output.isConnected());
    EXPECT_TRUE(volume.device().isEmpty());
    // restore() with no connection leaves current() at the default AudioLevel.
    volume.restore(0.5f, false);
    EXPECT_EQ(volume.current(), AudioLevel{});
}

} // namespace
