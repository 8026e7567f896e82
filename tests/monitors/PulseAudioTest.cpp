#include "PulseServer.h"
#include "core/monitors/VolumeMonitor.h"
#include "platform/linux/PulseAudioOutput.h"
#include "platform/linux/QtScheduler.h"

#include <QCoreApplication>
#include <QDeadlineTimer>

#include <gtest/gtest.h>

// The volume monitor on libpulse against a real PulseAudio server, driven with pactl.

namespace {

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

    void pactl(const std::vector<std::string>& arguments) { ASSERT_TRUE(server.pactl(arguments)); }
};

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

TEST_F(PulseFixture, RestoreWritesTheSavedVolumeBack) {
    pactl({"set-sink-volume", "speakers", "30%"});
    ASSERT_TRUE(waitUntil([&] { return !changes.empty(); }));
    const AudioLevel saved = volume->current();
    pactl({"set-sink-volume", "speakers", "90%"});
    pactl({"set-sink-mute", "speakers", "1"});
    ASSERT_TRUE(waitUntil([&] { return volume->current().muted && volume->current().volume > 0.8f; }));

    volume->restore(saved.volume, saved.muted);
    ASSERT_TRUE(waitUntil([&] { return !volume->current().muted && volume->current().volume < 0.35f; }));
    EXPECT_NEAR(volume->current().volume, 0.30f, 0.001);
}

TEST_F(PulseFixture, TheMonitorSurvivesTheServerGoingAwayAndReconnects) {
    server.kill();
    ASSERT_TRUE(waitUntil([&] { return !output->isConnected(); }));
    EXPECT_EQ(volume->device(), QStringLiteral("speakers")) << "the last figures stay";

    ASSERT_TRUE(server.start()) << server.error();
    ASSERT_TRUE(waitUntil([&] { return output->isConnected(); }));
    ASSERT_TRUE(waitUntil([&] { return output->level(QStringLiteral("speakers")).has_value(); }));
    pactl({"set-sink-volume", "speakers", "25%"});
    ASSERT_TRUE(
        waitUntil([&] { return !changes.empty() && std::abs(changes.back().first - 0.25f) < 0.001f; }));
}

TEST(PulseAudioOutput, NoServerMeansNoDeviceAndNoCrash) {
    QtScheduler scheduler;
    tobrin::test::TemporaryFolder nowhere;
    PulseAudioOutput output(scheduler, QString::fromStdString("unix:" + nowhere.filePath("no-socket")));
    VolumeMonitor volume(output);
    volume.start();
    QCoreApplication::processEvents();
    EXPECT_FALSE(output.isConnected());
    EXPECT_TRUE(volume.device().isEmpty());
    volume.restore(0.5f, false);
    EXPECT_EQ(volume.current(), AudioLevel{});
}

} // namespace
