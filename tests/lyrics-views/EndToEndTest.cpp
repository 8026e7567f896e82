// SPDX-License-Identifier: GPL-3.0-or-later
// The whole lyrics path with real parts: a fake MPRIS player on a private bus,
// the real bridge, the now-playing and lyrics models, a loopback LRCLIB and
// the current-line view, all on real time.
#include "BridgeSession.h"
#include "DbusDaemon.h"
#include "FakeLrclib.h"
#include "core/launch/LaunchWiring.h"
#include "ui/lyrics/CurrentLyric.h"

#include <QTest>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// "line N" at N seconds, for the first minute.
QString everySecond() {
    QString text = u"[ar:Band]\n"_s;
    for (int second = 1; second <= 60; ++second)
        text += u"[00:%1.00]line %2\n"_s.arg(second, 2, 10, QLatin1Char('0')).arg(second);
    return text;
}

int lineNumber(const QString& text) {
    return text.startsWith(u"line "_s) ? text.mid(5).toInt() : 0;
}

TEST(LyricsEndToEnd, CurrentLineFollowsAPlayingSong) {
    tobrin::test::DbusDaemon bus;
    ASSERT_TRUE(bus.start()) << bus.error();
    qputenv("DBUS_SESSION_BUS_ADDRESS", QByteArray::fromStdString(bus.address()));

    tobrin::test::FakePlayerProcess player;
    ASSERT_TRUE(player.start({u"--name"_s, u"lyricstest"_s, u"--title"_s, u"Song"_s, u"--artist"_s, u"Band"_s,
                              u"--album"_s, u"LP"_s, u"--length"_s, u"120"_s, u"--position"_s, u"2"_s,
                              u"--status"_s, u"Playing"_s}));

    FakeLrclib server;
    server.tracks = {
        FakeLrclib::Track{1, u"Song"_s, u"Band"_s, u"LP"_s, 120, false, QJsonValue::Null, everySecond()}};
    tobrin::test::BridgeModels bridge({{u"lyricsOn"_s, true}}, server.address(), u"2.3"_s);
    Models& models = bridge.models;
    QObject context;
    const auto load = [&models] { LaunchWiring::loadLyrics(models.state, models.music, models.lyrics); };
    models.music.onIdentityChange = load;
    LaunchWiring::subscribeLyrics(models.state, &context, load);

    models.music.startBridge();
    ASSERT_TRUE(QTest::qWaitFor([&] { return models.lyrics.hasSynced(); }, 10000))
        << "title " << models.music.title().toStdString() << ", status " << int(models.lyrics.status());
    EXPECT_EQ(server.requests.size(), 1);

    CurrentLyric line(models.music, models.lyrics, bridge.clock, 12.5, Qt::white);
    line.resize(344, 28);
    line.show();
    const int first = lineNumber(line.text());
    EXPECT_GE(first, 2);
    EXPECT_LE(first, 12);
    // The view's own tick picks up the next lines as the player plays on.
    ASSERT_TRUE(QTest::qWaitFor([&] { return lineNumber(line.text()) >= first + 2; }, 5000)) << first;

    models.music.seek(40);
    ASSERT_TRUE(QTest::qWaitFor([&] { return lineNumber(line.text()) >= 40; }, 5000));
    EXPECT_LE(lineNumber(line.text()), 45);

    models.state.setLyricsOn(false);
    ASSERT_TRUE(QTest::qWaitFor([&] { return models.lyrics.status() == Lyrics::Status::idle; }, 5000));
    line.tick();
    EXPECT_EQ(line.text(), u"♪"_s);

    models.music.stopBridge();
    player.stop();
}

} // namespace
