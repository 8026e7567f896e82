// SPDX-License-Identifier: GPL-3.0-or-later
// The music card's buttons and progress bar against the real bridge and a
// fake MPRIS player on a private session bus, on real time.
#include "BridgeSession.h"
#include "DbusDaemon.h"
#include "ui/music/MediaControls.h"
#include "ui/music/MusicCard.h"
#include "ui/music/ProgressRow.h"
#include "ui/widgets/ControlButton.h"

#include <QTest>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

TEST(MusicCardEndToEnd, ButtonsAndADragReachThePlayer) {
    // A private session bus keeps the fake player and the bridge away from the desktop's bus; its
    // address is exported for both and unset at the end.
    tobrin::test::DbusDaemon bus;
    ASSERT_TRUE(bus.start()) << bus.error();
    qputenv("DBUS_SESSION_BUS_ADDRESS", QByteArray::fromStdString(bus.address()));

    // The fake player starts with these metadata and logs each method call as a "call <name>" line
    // in heard().
    tobrin::test::FakePlayerProcess player;
    ASSERT_TRUE(player.start({u"--name"_s, u"cardtest"_s, u"--title"_s, u"Lanterns on the Quay"_s,
                              u"--artist"_s, u"The Lantern Choir"_s, u"--length"_s, u"200"_s, u"--position"_s,
                              u"20"_s, u"--status"_s, u"Playing"_s}));
    // A reference, so every later read sees new output from the player.
    const QByteArray& heard = player.heard();

    tobrin::test::BridgeModels bridge;
    Models& models = bridge.models;
    MusicCard card(models.music, models.lyrics, models.state, bridge.clock);
    card.resize(384, 170);
    card.show();
    models.music.startBridge();
    // A duration of 200 shows that the bridge has found the player and passed on its metadata.
    ASSERT_TRUE(QTest::qWaitFor([&] { return models.music.duration() == 200; }, 10000));
    ASSERT_TRUE(card.controls().isEnabled());

    // Counts the "call <name>" lines the player has logged so far.
    const auto calls = [&](const char* name) { return heard.count(QByteArray("call ") + name); };
    QTest::mouseClick(&card.controls().playPause(), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return calls("PlayPause") == 1; }, 5000)) << heard.toStdString();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !models.music.isPlaying(); }, 5000)) << "the player paused";

    // Drag from a quarter to the middle: one seek, to the middle, when the button comes up.
    ProgressRow& bar = card.progress();
    // The pointer stays in the middle of the bar area for the whole drag.
    const int y = int(ProgressRow::barAreaHeight / 2);
    QTest::mousePress(&bar, Qt::LeftButton, {}, QPoint(bar.width() / 4, y));
    // Move events with the left button held, from a quarter to the middle in 7-pixel steps.
    for (int x = bar.width() / 4; x <= bar.width() / 2; x += 7) {
        QMouseEvent move(QEvent::MouseMove, QPointF(x, y), bar.mapToGlobal(QPointF(x, y)), Qt::NoButton,
                         Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&bar, &move);
    }
    QTest::mouseRelease(&bar, Qt::LeftButton, {}, QPoint(bar.width() / 2, y));
    ASSERT_TRUE(QTest::qWaitFor([&] { return calls("SetPosition") >= 1; }, 5000)) << heard.toStdString();

    QTest::mouseClick(&card.controls().previous(), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return calls("Previous") == 1; }, 5000)) << heard.toStdString();
    QTest::mouseClick(&card.controls().next(), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return calls("Next") == 1; }, 5000)) << heard.toStdString();
    // Checked after Previous and Next have arrived, so a seek sent late by the drag would have
    // arrived too.
    EXPECT_EQ(calls("SetPosition"), 1) << "one seek for the whole drag";
    const qsizetype seek = heard.indexOf("call SetPosition");
    const QByteArray seekLine = heard.mid(seek, heard.indexOf('\n', seek) - seek);
    // MPRIS positions are in microseconds, so the middle of a 200-second track is 100000000.
    EXPECT_TRUE(seekLine.endsWith(" 100000000")) << seekLine.toStdString();

    // The bridge is stopped before the player and bus go away.
    models.music.stopBridge();
    player.stop();
    qunsetenv("DBUS_SESSION_BUS_ADDRESS");
}

} // namespace
