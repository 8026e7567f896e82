// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/monitors/VolumeMonitor.h"

#include "platform/fake/MonitorFakes.h"

#include <gtest/gtest.h>

namespace {

// The fake output keys devices by sink name, holding a level with a mute flag and a description.
// onChange and onDevice record every callback so tests can count them.
struct VolumeFixture : testing::Test {
    FakeAudioOutput output;
    VolumeMonitor volume{output};
    std::vector<std::pair<float, bool>> changes;
    std::vector<QString> devices;

    // speakers starts at 0.5 unmuted and headset at 0.3 muted; no device is default until a test
    // calls makeDefault.
    void SetUp() override {
        output.devices[QStringLiteral("speakers")] = {{0.5f, false},
                                                      QStringLiteral("Built-in Audio Analog Stereo")};
        output.devices[QStringLiteral("headset")] = {{0.3f, true}, QStringLiteral("Jabra Headset")};
        volume.onChange = [this](float level, bool muted) { changes.emplace_back(level, muted); };
        volume.onDevice = [this](const QString& name) { devices.push_back(name); };
    }
};

// start() only asks the output to start, so device() stays empty until a default arrives. The
// first default is adopted with its level, but neither callback fires.
TEST_F(VolumeFixture, TheFirstDeviceIsAdoptedSilently) {
    volume.start();
    EXPECT_TRUE(output.started);
    EXPECT_TRUE(volume.device().isEmpty()); // the server has not answered yet
    output.makeDefault(QStringLiteral("speakers"));
    EXPECT_EQ(volume.device(), QStringLiteral("speakers"));
    EXPECT_FLOAT_EQ(volume.last(), 0.5f);
    EXPECT_TRUE(devices.empty());
    EXPECT_TRUE(changes.empty());
}

// The switch to headset fires onDevice once with its description, and the repeated makeDefault
// adds nothing. The new device's level and mute become last()/lastMuted() without an onChange.
TEST_F(VolumeFixture, ASwitchReportsTheNewDevicesNameOnce) {
    volume.start();
    output.makeDefault(QStringLiteral("speakers"));
    output.makeDefault(QStringLiteral("headset"));
    output.makeDefault(QStringLiteral("headset"));
    EXPECT_EQ(devices, std::vector<QString>{QStringLiteral("Jabra Headset")});
    EXPECT_FLOAT_EQ(volume.last(), 0.3f);
    EXPECT_TRUE(volume.lastMuted());
    EXPECT_TRUE(changes.empty());
}

// An empty description falls back to "Sound output", and a newline inside one becomes a space.
TEST_F(VolumeFixture, ADeviceWithoutADescriptionIsCalledSoundOutput) {
    output.devices[QStringLiteral("bare")] = {{0.2f, false}, QString()};
    output.devices[QStringLiteral("odd")] = {{0.2f, false}, QStringLiteral("Speaker\nTwo")};
    volume.start();
    output.makeDefault(QStringLiteral("speakers"));
    output.makeDefault(QStringLiteral("bare"));
    output.makeDefault(QStringLiteral("odd"));
    EXPECT_EQ(devices, (std::vector<QString>{QStringLiteral("Sound output"), QStringLiteral("Speaker Two")}));
}

// Each step is compared with the last reported level. 0.503 is within 0.004 of 0.5 and is dropped.
// 0.505 is 0.005 away and is reported, and the same value again is dropped. A mute flip reports
// even at the same level, and 1.5 is reported unclamped.
TEST_F(VolumeFixture, SmallMovesAreJitterAndMuteAlwaysCounts) {
    volume.start();
    output.makeDefault(QStringLiteral("speakers"));
    struct Step {
        float volume;
        bool muted;
        bool reported;
    };
    const Step steps[] = {
        {0.503f, false, false},                         // within 0.004 of 0.5
        {0.505f, false, true},  {0.505f, false, false}, // a repeated notification
        {0.505f, true, true},                           // mute at the same volume
        {1.5f, false, true},                            // past the normal volume
    };
    for (const Step& step : steps) {
        const std::size_t before = changes.size();
        output.change(QStringLiteral("speakers"), {step.volume, step.muted});
        EXPECT_EQ(changes.size() - before, step.reported ? 1U : 0U) << step.volume << " muted " << step.muted;
        if (step.reported) {
            EXPECT_FLOAT_EQ(changes.back().first, step.volume);
            EXPECT_EQ(changes.back().second, step.muted);
        }
    }
}

// Only the followed default device reports; a change on the former one is ignored.
TEST_F(VolumeFixture, AFormerDevicesChangesAreNotReported) {
    volume.start();
    output.makeDefault(QStringLiteral("speakers"));
    output.makeDefault(QStringLiteral("headset"));
    output.change(QStringLiteral("speakers"), {0.9f, false});
    EXPECT_TRUE(changes.empty());
}

// Neither news about a sink that has vanished nor a change on an unfollowed device may be reported
// as a change of level or mute.
TEST_F(VolumeFixture, ADeviceTheServerNoLongerListsIsNotSilence) {
    volume.start();
    output.makeDefault(QStringLiteral("speakers"));
    output.devices.erase(QStringLiteral("speakers"));
    output.onLevelChanged(QStringLiteral("speakers"));       // news of the sink that has just gone
    output.change(QStringLiteral("headset"), {0.9f, false}); // another device than the one followed
    EXPECT_TRUE(changes.empty());
}

// 0.5 differs from the current 0.502 by less than the jitter threshold and the mute state matches,
// so nothing is written. Then volume and mute go out as two separate writes, each leaving the
// other field as nullopt.
TEST_F(VolumeFixture, RestoreWritesOnlyWhatDiffers) {
    volume.start();
    output.makeDefault(QStringLiteral("speakers"));
    output.change(QStringLiteral("speakers"), {0.502f, false});
    volume.restore(0.5f, false);
    EXPECT_TRUE(output.writes.empty());

    volume.restore(0.8f, true);
    const std::vector<FakeAudioOutput::Write> expected{{QStringLiteral("speakers"), 0.8f, std::nullopt},
                                                       {QStringLiteral("speakers"), std::nullopt, true}};
    EXPECT_EQ(output.writes, expected);
    // The writes come back as changes like any other.
    ASSERT_FALSE(changes.empty());
    // The fake turns writes into change notifications, so the last recorded change is the restored
    // pair.
    EXPECT_EQ(changes.back(), std::make_pair(0.8f, true));
}

// With no default device yet there is no sink to write to, and current() stays a default
// AudioLevel.
TEST_F(VolumeFixture, NothingIsWrittenBeforeADeviceIsKnown) {
    volume.start();
    volume.restore(0.8f, true);
    EXPECT_TRUE(output.writes.empty());
    EXPECT_EQ(volume.current(), AudioLevel{});
}

} // namespace
