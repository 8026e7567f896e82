// SPDX-License-Identifier: GPL-3.0-or-later
// The music card and its progress row: texts, the tint, and a drag that
// seeks once, where the pointer lets go.
#include "ui/music/MusicCard.h"

#include "CardFixture.h"
#include "TemporaryFolder.h"
#include "platform/linux/QProcessStarter.h"
#include "ui/lyrics/CurrentLyric.h"
#include "ui/music/MediaControls.h"
#include "ui/music/MusicText.h"
#include "ui/music/ProgressRow.h"
#include "ui/widgets/ControlButton.h"
#include "ui/widgets/ElidedLabel.h"

#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTest>

namespace {

// Seconds are rounded down: 75.9 is 1:15 and 59.999 is 0:59; negatives show 0:00, and hours appear
// from 3600 on.
TEST(ProgressRowText, ClockRoundsDownAndShowsHoursFromAnHour) {
    const std::pair<double, const char*> cases[] = {
        {75.9, "1:15"}, {3725, "1:02:05"}, {-3, "0:00"}, {59.999, "0:59"}, {3600, "1:00:00"},
    };
    for (const auto& [seconds, text] : cases)
        EXPECT_EQ(ProgressRow::clock(seconds), QString::fromUtf8(text)) << seconds;
}

TEST(ProgressRowText, FractionTimesAndFill) {
    // A live stream has no length: the fill stays at its smallest and no drag happens.
    EXPECT_EQ(ProgressRow::fraction(std::nullopt, 42, 0), 0);
    EXPECT_EQ(ProgressRow::elapsedText(0, 0), QStringLiteral("0:00"));
    EXPECT_EQ(ProgressRow::remainingText(0, 0), QStringLiteral("--:--"));
    EXPECT_EQ(ProgressRow::fillWidth(300, 0), ProgressRow::smallestFill);
    EXPECT_FALSE(ProgressRow::dragFractionAt(150, 300, 0));

    // A position past the end never shows less than 0:00 left.
    const double past = ProgressRow::fraction(std::nullopt, 230, 200);
    EXPECT_EQ(past, 1);
    EXPECT_EQ(ProgressRow::remainingText(past, 200), QStringLiteral("-0:00"));

    // While dragging, the times follow the pointer, not the song.
    const double dragged = ProgressRow::fraction(0.25, 150, 200);
    EXPECT_EQ(ProgressRow::elapsedText(dragged, 200), QStringLiteral("0:50"));
    EXPECT_EQ(ProgressRow::remainingText(dragged, 200), QStringLiteral("-2:30"));
    // Pointer positions outside the 300-pixel bar clamp to 0 and 1.
    EXPECT_EQ(*ProgressRow::dragFractionAt(-20, 300, 200), 0);
    EXPECT_EQ(*ProgressRow::dragFractionAt(400, 300, 200), 1);
}

TEST(MusicTextTest, TitlesSubtitlesAndTheLyricLine) {
    // Without a title, both texts invite the user to play something; with one, the subtitle is the
    // artist, or the album when the artist is empty.
    EXPECT_EQ(MusicText::title({}), QStringLiteral("Nothing playing"));
    EXPECT_EQ(MusicText::subtitle({}, QStringLiteral("A"), QStringLiteral("B")),
              QStringLiteral("Play something and it shows up here"));
    EXPECT_EQ(MusicText::subtitle(QStringLiteral("T"), {}, QStringLiteral("Paper Harbour")),
              QStringLiteral("Paper Harbour"));
    EXPECT_EQ(MusicText::subtitle(QStringLiteral("T"), QStringLiteral("A"), QStringLiteral("B")),
              QStringLiteral("A"));
    // The lyric line shows only when both flags are true and the title is not empty.
    EXPECT_FALSE(MusicText::showsLyricLine(true, {}, true));
    EXPECT_FALSE(MusicText::showsLyricLine(false, QStringLiteral("T"), true));
    EXPECT_FALSE(MusicText::showsLyricLine(true, QStringLiteral("T"), false));
    EXPECT_TRUE(MusicText::showsLyricLine(true, QStringLiteral("T"), true));
    const QColor album(10, 200, 30);
    // The album colour is used only when the flag is true and a colour exists; otherwise the
    // fallback colour is used.
    EXPECT_EQ(MusicText::tint(true, album, Qt::red), album);
    EXPECT_EQ(MusicText::tint(false, album, Qt::red), QColor(Qt::red));
    EXPECT_EQ(MusicText::tint(true, std::nullopt, Qt::red), QColor(Qt::red));
}

struct MusicCardTest : CardFixture {
    MusicCard card{models.music, models.lyrics, models.state, clock};

    MusicCardTest() {
        card.resize(384, 170);
        card.show();
    }
};

TEST_F(MusicCardTest, NothingPlayingShowsTheInvitationAndDisabledButtons) {
    EXPECT_EQ(card.title().text(), QStringLiteral("Nothing playing"));
    EXPECT_EQ(card.subtitle().text(), QStringLiteral("Play something and it shows up here"));
    EXPECT_FALSE(card.controls().isEnabled());
    EXPECT_FALSE(card.coverCastsShadow());
    EXPECT_FALSE(card.lyricLine().isVisible());
    EXPECT_FALSE(card.progress().showsPosition()) << "no times and no fill without a song";
    // Drawn on black: only the faint track, no tinted dot and no bright figures.
    QImage picture(card.progress().size(), QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::black);
    card.progress().render(&picture, QPoint(), QRegion(), QWidget::DrawChildren);
    int bright = 0;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            bright += QColor(picture.pixel(x, y)).lightness() > 60;
    EXPECT_EQ(bright, 0);

    // The song starts at 20 s; ten more seconds give 0:30, and 200 − 30 = 170 s shows as -2:50.
    ASSERT_TRUE(play(QStringLiteral("Lanterns on the Quay"), 200, 20));
    EXPECT_TRUE(card.progress().showsPosition());
    EXPECT_EQ(card.title().text(), QStringLiteral("Lanterns on the Quay"));
    EXPECT_EQ(card.subtitle().text(), QStringLiteral("The Lantern Choir"));
    EXPECT_TRUE(card.controls().isEnabled());
    EXPECT_EQ(card.controls().playPause().icon(), QStringLiteral("pause.fill"));
    clock.advance(10);
    EXPECT_EQ(card.progress().currentElapsedText(), QStringLiteral("0:30"));
    EXPECT_EQ(card.progress().currentRemainingText(), QStringLiteral("-2:50"));
}

// A stand-in bridge that writes every command it gets into a file.
struct RecordingBridge {
    tobrin::test::TemporaryFolder folder;
    QString file = QString::fromStdString(folder.path()) + QStringLiteral("/commands");

    BridgeCommandLine commandLine() const {
        // sh -c runs cat > "$0", with the file as $0, so every command written to the bridge's
        // input is appended to the file.
        return {QStringLiteral("/bin/sh"), {QStringLiteral("-c"), QStringLiteral("cat > \"$0\""), file}};
    }
    QStringList commands() const {
        QFile in(file);
        if (!in.open(QIODevice::ReadOnly))
            return {};
        // Before the bridge writes anything the file may not exist, which gives an empty list.
        return QString::fromUtf8(in.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }
    // Waits until the bridge has written `marker`, so that every command sent before it is in the file.
    [[nodiscard]] bool settled(NowPlaying& music, const QString& marker) const {
        // Commands reach the file in the order they are sent, so once the marker is there, every
        // earlier command is there too.
        music.send(marker);
        return QTest::qWaitFor([&] { return commands().contains(marker); }, 5000);
    }
};

// Builds its own NowPlaying on the fixture's clock so that commands go to the recording bridge
// rather than to the models.
TEST_F(CardFixture, DraggingTheBarSeeksOnceOnRelease) {
    RecordingBridge bridge;
    QProcessStarter processes;
    bool started = false;
    // The test waits for the process to start before sending, so no command is sent before cat is
    // running.
    processes.onStarted = [&started](qint64) { started = true; };
    NowPlaying music(clock, clock,
                     BridgeServices{.processes = &processes, .commandLine = bridge.commandLine()});
    music.startBridge();
    ASSERT_TRUE(QTest::qWaitFor([&] { return started; }, 5000));
    QSignalSpy applied(&music, &NowPlaying::positionChanged);
    music.receive(R"({"title":"Lanterns on the Quay","artist":"The Lantern Choir","duration":200,)"
                  R"("elapsed":20,"timestamp":)" +
                  QByteArray::number(clock.now(), 'f', 3) + R"(,"playing":true,"rate":1})" + "\n");
    ASSERT_TRUE(applied.wait(5000));

    ProgressRow row(music, clock);
    // The row is 300 px wide, so x maps to a fraction of x / 300.
    row.resize(300, row.sizeHint().height());
    row.show();
    const int y = int(ProgressRow::barAreaHeight / 2);
    QTest::mousePress(&row, Qt::LeftButton, {}, QPoint(30, y));
    // The last move is at x = 270, a fraction of 0.9; 0.9 × 200 = 180 s shows as 3:00.
    for (int x = 40; x <= 270; x += 10) {
        QMouseEvent move(QEvent::MouseMove, QPointF(x, y), row.mapToGlobal(QPointF(x, y)), Qt::NoButton,
                         Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&row, &move);
    }
    EXPECT_EQ(*row.dragFraction(), 0.9);
    EXPECT_EQ(row.currentElapsedText(), QStringLiteral("3:00")) << "the times follow the pointer";
    // Letting go at x = 150 (a fraction of 0.5) sends the one seek to 100 s and ends the drag.
    QTest::mouseRelease(&row, Qt::LeftButton, {}, QPoint(150, y));
    EXPECT_FALSE(row.dragFraction());

    ASSERT_TRUE(bridge.settled(music, QStringLiteral("marker")));
    const QStringList seeks = bridge.commands().filter(QStringLiteral("seek"));
    ASSERT_EQ(seeks.size(), 1) << seeks.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(seeks.first(), QStringLiteral("seek 100.00")) << "the middle of a 200-second song";
    // The model takes the seek at once, so the bar continues from 100 s before the bridge reports
    // back.
    EXPECT_EQ(music.elapsed(clock.now()), 100) << "the bar continues from the dropped position";

    // A click is a drag of no distance.
    QTest::mouseClick(&row, Qt::LeftButton, {}, QPoint(75, y));
    ASSERT_TRUE(bridge.settled(music, QStringLiteral("marker2")));
    EXPECT_EQ(bridge.commands().filter(QStringLiteral("seek")).last(), QStringLiteral("seek 50.00"));
    // Stops the cat process started for this test.
    music.stopBridge();
}

} // namespace
