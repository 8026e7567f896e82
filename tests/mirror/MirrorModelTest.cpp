// SPDX-License-Identifier: GPL-3.0-or-later
// The mirror's camera logic on a fake camera whose starts the test answers:
// the camera runs only between a turnOn and the next turnOff, whatever the
// order in which the background answers arrive.
#include "core/mirror/MirrorModel.h"

#include "core/launch/LaunchWiring.h"
#include "core/state/NotchState.h"
#include "platform/fake/FakeCamera.h"
#include "platform/fake/ManualScheduler.h"
#include "platform/fake/MemorySettingsStore.h"

#include <gtest/gtest.h>

namespace {

// `mirror` is built from `camera`, so `camera` is declared first. FakeCamera counts start requests
// in `starts`, and the test answers each pending start with `finishStart`.
struct MirrorModelTest : testing::Test {
    FakeCamera camera;
    MirrorModel mirror{camera};
};

TEST_F(MirrorModelTest, RunsOnceTheCameraHasStartedAndStopsOnTurnOff) {
    mirror.turnOn();
    EXPECT_EQ(camera.starts, 1);
    // Running waits for the camera's answer, not for the request.
    EXPECT_FALSE(mirror.running()) << "not before the camera says so";
    mirror.turnOn();
    EXPECT_EQ(camera.starts, 1) << "a second press while starting asks nothing more";
    camera.finishStart(Camera::StartResult::started);
    EXPECT_TRUE(mirror.running());

    // A small red frame shows that delivered pictures pass through to `frame()` unchanged.
    QImage picture(4, 2, QImage::Format_RGB32);
    picture.fill(Qt::red);
    camera.deliver(picture);
    EXPECT_EQ(mirror.frame(), picture);

    // Turning off clears the last frame and stops the camera. A delivery after that is ignored.
    mirror.turnOff();
    EXPECT_FALSE(mirror.running());
    EXPECT_TRUE(mirror.frame().isNull()) << "no old picture waits for the next start";
    EXPECT_FALSE(camera.running);
    camera.deliver(picture);
    EXPECT_TRUE(mirror.frame().isNull()) << "a frame still on its way after the stop is dropped";

    mirror.turnOn();
    camera.finishStart(Camera::StartResult::started);
    EXPECT_TRUE(mirror.running());
    EXPECT_EQ(camera.starts, 2);
}

// An off request made before the start is answered must win once the answer arrives: the model
// stops the camera it has just started.
TEST_F(MirrorModelTest, TurningOffWhileTheCameraStartsLeavesItOff) {
    mirror.turnOn();
    mirror.turnOff();
    camera.finishStart(Camera::StartResult::started);
    EXPECT_FALSE(mirror.running());
    EXPECT_FALSE(camera.running) << "the stop went in after the start";

    // Off, on and off again before any answer: only the last request counts.
    mirror.turnOn();
    mirror.turnOff();
    mirror.turnOn();
    // This answers the first start, which was cancelled. The second `finishStart` answers the
    // later turn-on.
    camera.finishStart(Camera::StartResult::started);
    EXPECT_FALSE(mirror.running()) << "the first answer belongs to a start already turned off";
    camera.finishStart(Camera::StartResult::started);
    EXPECT_TRUE(mirror.running());
    EXPECT_TRUE(camera.running);
}

// A no-camera answer is remembered, and later turn-ons do not ask the camera again.
TEST_F(MirrorModelTest, NoCameraIsKeptAndStopsFurtherStarts) {
    mirror.turnOn();
    camera.finishStart(Camera::StartResult::noCamera);
    EXPECT_TRUE(mirror.noCamera());
    EXPECT_FALSE(mirror.running());
    mirror.turnOn();
    EXPECT_EQ(camera.starts, 1);
    EXPECT_TRUE(mirror.noCamera());
}

TEST_F(MirrorModelTest, AMachineWithoutACameraSaysSoBeforeAnyStart) {
    // `device` tells the fake whether a camera is present. `lookForCamera` checks again each time
    // it is called.
    camera.device = false;
    mirror.lookForCamera();
    EXPECT_TRUE(mirror.noCamera());
    mirror.turnOn();
    EXPECT_EQ(camera.starts, 0) << "nothing to start";
    camera.device = true;
    mirror.lookForCamera();
    EXPECT_FALSE(mirror.noCamera()) << "a camera plugged in later is found";
    mirror.turnOn();
    EXPECT_EQ(camera.starts, 1);
}

TEST(MirrorWiringTest, ClosingTheNotchTurnsTheCameraOff) {
    ManualScheduler scheduler;
    MemorySettingsStore settings;
    NotchState state(settings, scheduler);
    FakeCamera camera;
    MirrorModel mirror(camera);
    QObject context;
    // The wiring ties the notch state to the mirror, with `context` as the QObject the connections
    // belong to.
    LaunchWiring::wireMirror(state, mirror, &context);

    state.open(Tab::mirror);
    mirror.turnOn();
    camera.finishStart(Camera::StartResult::started);
    ASSERT_TRUE(mirror.running());
    state.close();
    EXPECT_FALSE(mirror.running());
    EXPECT_FALSE(camera.running);
}

} // namespace
