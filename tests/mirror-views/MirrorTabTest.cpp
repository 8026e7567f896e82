// SPDX-License-Identifier: GPL-3.0-or-later
// The mirror tab with real Qt Multimedia parts: the machine's camera through
// QtCamera (the test machines have none), and a generated frame stream fed to
// a video sink 30 times a second, the way a capture session feeds it.
#include "ui/mirror/MirrorTab.h"

#include "CardForTests.h"
#include "NullServices.h"
#include "core/Models.h"
#include "platform/fake/ManualScheduler.h"
#include "platform/fake/MemorySettingsStore.h"
#include "platform/linux/GeneratedCamera.h"
#include "platform/linux/ModuleCamera.h"
#include "platform/linux/QtCamera.h"
#include "platform/linux/VideoSinkFrames.h"
#include "ui/open/OpenCard.h"
#include "ui/open/OpenView.h"
#include "ui/widgets/PillStyle.h"

#include <QCameraDevice>
#include <QMediaDevices>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QVideoFrameFormat>
#include <QVideoSink>

#include <gtest/gtest.h>

namespace {

// A picture whose halves differ, so a mirrored drawing is told from a plain one.
QImage halves(QSize size) {
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::red);
    for (int y = 0; y < size.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = size.width() / 2; x < size.width(); ++x)
            line[x] = qRgb(0, 0, 255);
    }
    return image;
}

struct MirrorInCard : testing::Test {
    ManualScheduler clock;
    MemorySettingsStore settings;
    GeneratedCamera camera{{halves({64, 36})}};
    NullServices nulls;
    Models models{nulls.with({.clock = clock, .scheduler = clock, .settings = settings, .camera = &camera})};
    CardExtras extras{settings, clock};
    std::unique_ptr<OpenView> card{makeOpenCard(extras.parts(models, clock))};
    MirrorTab* tab = qobject_cast<MirrorTab*>(card->tabContent(Tab::mirror));

    void SetUp() override {
        ASSERT_TRUE(tab);
        models.state.open(Tab::mirror);
        card->show();
        ASSERT_TRUE(tab->isVisible());
    }

    // Turns the mirror on with its button and waits for a picture.
    void turnOn() {
        QTest::mouseClick(tab->turnOnButton(), Qt::LeftButton);
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return models.mirror.running() && !models.mirror.frame().isNull(); }, 5000));
    }

    // Waits until the feeding thread has had time for several frames, and
    // tells whether any of them reached the sink.
    bool feedsAgain() {
        const int before = camera.fed;
        QTest::qWait(200);
        return camera.fed != before;
    }
};

TEST_F(MirrorInCard, DrawsTheStreamMirroredAndStopsWhenTheTabIsLeft) {
    turnOn();
    EXPECT_TRUE(tab->turnOffButton()->isVisible());
    EXPECT_FALSE(tab->turnOnButton()->isVisible());
    const QImage shown = tab->grab().toImage();
    const int y = shown.height() / 2;
    // The camera's right half (blue) is on the left, as in a mirror.
    EXPECT_EQ(shown.pixelColor(shown.width() / 4, y), QColor(Qt::blue));
    EXPECT_EQ(shown.pixelColor(shown.width() * 3 / 4 - 40, y), QColor(Qt::red));

    models.state.setTab(Tab::home);
    EXPECT_FALSE(models.mirror.running());
    EXPECT_FALSE(camera.feeding);
    EXPECT_FALSE(feedsAgain());
}

TEST_F(MirrorInCard, ClosingTheCardStopsTheCamera) {
    turnOn();
    card->hide();
    EXPECT_FALSE(models.mirror.running());
    EXPECT_FALSE(camera.feeding);
    EXPECT_FALSE(feedsAgain());
}

TEST_F(MirrorInCard, TheTurnOffButtonStopsTheCamera) {
    turnOn();
    QTest::mouseClick(tab->turnOffButton(), Qt::LeftButton);
    EXPECT_FALSE(models.mirror.running());
    EXPECT_FALSE(camera.feeding);
    EXPECT_TRUE(tab->turnOnButton()->isVisible()) << "ready to be turned on again";
}

TEST(VideoSinkFramesTest, RgbFramesReachTheScreenWithoutACopy) {
    const QVideoFrame frame = GeneratedCamera::frameOf(halves({64, 36}));
    const QImage image = VideoSinkFrames::imageOf(frame);
    ASSERT_FALSE(image.isNull());
    QVideoFrame same(frame);
    ASSERT_TRUE(same.map(QVideoFrame::ReadOnly));
    EXPECT_EQ(image.constBits(), same.bits(0)) << "the image reads the frame's own memory";
    EXPECT_EQ(image.pixelColor(0, 0), QColor(Qt::red));
    EXPECT_EQ(image.pixelColor(63, 0), QColor(Qt::blue));
}

TEST(QtCameraTest, WithoutACameraTheTabSaysSo) {
    if (!QMediaDevices::videoInputs().isEmpty())
        GTEST_SKIP() << "this machine has a camera";
    ManualScheduler clock;
    MemorySettingsStore settings;
    QtCamera camera;
    NullServices nulls;
    Models models{nulls.with({.clock = clock, .scheduler = clock, .settings = settings, .camera = &camera})};
    MirrorTab tab(models.mirror, models.state);
    tab.resize(600, 170);
    tab.show();
    // Said at once, with no button to press first.
    EXPECT_TRUE(models.mirror.noCamera());
    EXPECT_FALSE(models.mirror.running());
    EXPECT_FALSE(tab.turnOnButton()->isVisible());
    EXPECT_EQ(MirrorTab::message(models.mirror.noCamera(), models.mirror.denied()), u"No camera found.");
}

TEST(ModuleCameraTest, EveryStartIsAnsweredWhetherTheModuleOpensOrNot) {
    if (!QMediaDevices::videoInputs().isEmpty())
        GTEST_SKIP() << "this machine has a camera";
    const QTemporaryDir folder;
    const struct {
        const char* name;
        QString module;
    } cases[] = {{"the module", QStringLiteral(TOBRIN_CAMERA_MODULE)},
                 {"no module", folder.filePath(QStringLiteral("libtobrin-camera.so"))}};
    for (const auto& c : cases) {
        ModuleCamera camera(c.module);
        std::vector<Camera::StartResult> answers;
        camera.onStartResult = [&](Camera::StartResult result) { answers.push_back(result); };
        camera.stop();
        camera.start();
        camera.start();
        ASSERT_TRUE(QTest::qWaitFor([&] { return answers.size() == 2; }, 10000)) << c.name;
        EXPECT_EQ(answers, std::vector(2, Camera::StartResult::noCamera)) << c.name;
        camera.stop();
    }
}

TEST(MirrorTabTextTest, MessagesAndFill) {
    EXPECT_EQ(MirrorTab::message(true, true), u"No camera found.");
    EXPECT_TRUE(MirrorTab::message(false, true).startsWith(u"Camera access is off."));
    EXPECT_TRUE(MirrorTab::message(false, false).startsWith(u"A quick look at yourself before a call."));
    // A 16:9 picture in a wide, low tab: the full width, a band from the middle.
    EXPECT_EQ(MirrorTab::fillSource({1280, 720}, {640, 180}), QRectF(0, 180, 1280, 360));
    // In a tall area: the full height, the middle of the width.
    EXPECT_EQ(MirrorTab::fillSource({1280, 720}, {360, 360}), QRectF(280, 0, 720, 720));
}

} // namespace
