// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/notch/ClosedView.h"

#include "ViewFixture.h"
#include "ui/widgets/ArtView.h"
#include "ui/widgets/EQBars.h"
#include "ui/widgets/MiniBar.h"

#include <QFontMetricsF>
#include <QGraphicsEffect>

namespace {

// NotchInputs reads the fixture's sources and clock, and the view reads only from it, so
// clock.advance() drives timers, peeks and scrolling.
struct ClosedViewTest : ViewFixture {
    NotchInputs inputs{notchSources, clock};
    ClosedView view{inputs};

    // Frames the view at the closed size and lets any change fade to its end.
    void frame() {
        // The size comes from the current live state, so a paused song shrinks the view just as
        // the notch would.
        view.setGeometry(QRect(QPoint(0, 0), models.state.closedSize(inputs.live()).toSize()));
        view.show();
        view.finishAnimations();
    }
    // Returns the first descendant of type T; each test relies on the view holding one of each
    // widget.
    template <typename T> T* child() const { return view.findChild<T*>(); }
};

// The cover's top-left pixel must be the colour of the fixture's song art. The bars tick only
// while playing and shown: hiding stops them, and pausing makes the music not live.
TEST_F(ClosedViewTest, MusicShowsTheCoverAndBarsThatMoveOnlyWhilePlaying) {
    playSong();
    frame();
    ASSERT_TRUE(child<ArtView>()->isVisible());
    EXPECT_EQ(child<ArtView>()->image().pixelColor(0, 0), QColor(200, 80, 40));
    EXPECT_TRUE(child<EQBars>()->isVisible());
    EXPECT_TRUE(child<EQBars>()->isTicking());

    view.hide();
    EXPECT_FALSE(child<EQBars>()->isTicking()) << "nothing ticks off screen";
    view.show();

    // A paused song is not live: the notch shrinks to the bare shape and the slots empty.
    playSong(false);
    frame();
    EXPECT_FALSE(child<ArtView>()->isVisible());
    EXPECT_FALSE(child<EQBars>()->isTicking());
}

// Mid-fade, both the leaving cover and bars and the arriving speaker and bar are visible. When the
// fade ends, the old widgets are hidden and their graphics effect is off. A second volume peek
// keeps both slot kinds, so there is no fade and no leaving slot.
TEST_F(ClosedViewTest, ChangedSlotsCrossFadeAndUnchangedOnesStay) {
    playSong();
    frame();
    // A volume peek takes both slots: the cover fades out as the speaker fades in.
    models.state.showPeek(Peek::volume(0.5f, false), 2);
    ASSERT_LT(view.changeProgress(), 1);
    EXPECT_EQ(view.leavingLeft().kind, SlotKind::art);
    EXPECT_EQ(view.leavingRight().kind, SlotKind::eqBars);
    EXPECT_TRUE(child<ArtView>()->isVisible()) << "still fading out";
    EXPECT_TRUE(child<MiniBar>()->isVisible()) << "already fading in";
    view.finishAnimations();
    EXPECT_EQ(view.changeProgress(), 1);
    EXPECT_FALSE(child<ArtView>()->isVisible());
    EXPECT_FALSE(child<ArtView>()->graphicsEffect()->isEnabled()) << "no offscreen drawing at rest";

    // Only the level changes: the bar slides, nothing fades.
    models.state.showPeek(Peek::volume(0.7f, false), 2);
    EXPECT_EQ(view.changeProgress(), 1);
    EXPECT_EQ(view.leavingRight().kind, SlotKind::empty);
}

// The countdown runs only while a timer is active and the view is shown; hiding and showing stops
// and restarts it, and cancel ends it.
TEST_F(ClosedViewTest, CountdownTicksOnlyWhileItShows) {
    frame();
    EXPECT_FALSE(view.isCountingDown());
    models.timer.start(90);
    frame();
    EXPECT_TRUE(view.isCountingDown());
    view.hide();
    EXPECT_FALSE(view.isCountingDown());
    view.show();
    EXPECT_TRUE(view.isCountingDown());
    models.timer.cancel();
    frame();
    EXPECT_FALSE(view.isCountingDown());
}

TEST_F(ClosedViewTest, VolumePeekShowsTheBarFilledToTheLevel) {
    models.state.showPeek(Peek::volume(0.8f, false), 1.6);
    frame();
    auto* bar = child<MiniBar>();
    ASSERT_TRUE(bar->isVisible());
    EXPECT_FLOAT_EQ(bar->fraction(), 0.8f);
    EXPECT_EQ(bar->size(), QSize(20, 5));
    // The number sits beside the bar, inside the slot.
    EXPECT_TRUE(view.rightSlotRect().contains(QRectF(bar->geometry())));
    clock.advance(1.6);
    frame();
    EXPECT_FALSE(bar->isVisible());
}

TEST_F(ClosedViewTest, ARowTooWideForItsRoomIsKeptWholeToScroll) {
    // 320 − 36 = 284 px, the same room the next test uses.
    const double available = 320 - 36;
    const QString name = QStringLiteral("quarterly-report-final-revised-for-the-board-2026.pdf");
    ClosedFacts facts;
    facts.peek = Peek::download(name);
    // A row that does not fit is kept whole, and overflow is exactly how far its width passes the
    // room: the distance it must scroll.
    const ClosedView::FittedRow whole = ClosedView::fitRow(rowBelow(facts), available);
    EXPECT_EQ(whole.first, QStringLiteral("Downloaded"));
    EXPECT_EQ(whole.second, name);
    EXPECT_GT(whole.overflow, 0);
    EXPECT_DOUBLE_EQ(whole.overflow, whole.width() - available);

    // A song-change peek keeps its artist instead of giving it up first.
    facts.peek = Peek::track();
    facts.title = QStringLiteral("The Longest Title Anyone Has Given a Song");
    facts.artist = QStringLiteral("The Orchestra of the Late Evening");
    const ClosedView::FittedRow song = ClosedView::fitRow(rowBelow(facts), available);
    EXPECT_EQ(song.first, facts.title);
    EXPECT_EQ(song.second, facts.artist);

    // A row that fits has no overflow, so it never scrolls.
    facts.peek = Peek::download(QStringLiteral("a.pdf"));
    const ClosedView::FittedRow shortRow = ClosedView::fitRow(rowBelow(facts), available);
    EXPECT_EQ(shortRow.second, QStringLiteral("a.pdf"));
    EXPECT_EQ(shortRow.overflow, 0);
}

// Rows longer than the room plus longestOverflowFactor of it are cut to fit that limit. A file
// name keeps its start and ".pdf" around a U+2026 ellipsis. A title too long on its own drops the
// artist completely.
TEST_F(ClosedViewTest, ARowTooLongToScrollReadablyIsCutAsBefore) {
    const double available = 284;
    ClosedFacts facts;
    facts.peek = Peek::download(QStringLiteral("quarterly-") + QString(80, QLatin1Char('x')) +
                                QStringLiteral("-final.pdf"));
    const ClosedView::FittedRow name = ClosedView::fitRow(rowBelow(facts), available);
    EXPECT_LE(name.width(), available * (1 + RowScroll::longestOverflowFactor));
    EXPECT_TRUE(name.second.startsWith(QStringLiteral("quarterly")));
    EXPECT_TRUE(name.second.endsWith(QStringLiteral(".pdf"))) << "file names keep their extension";
    EXPECT_TRUE(name.second.contains(QChar(0x2026)));

    facts.peek = Peek::track();
    facts.title = QString(90, QLatin1Char('W'));
    facts.artist = QStringLiteral("Artist");
    const ClosedView::FittedRow title = ClosedView::fitRow(rowBelow(facts), available);
    EXPECT_LE(title.width(), available * (1 + RowScroll::longestOverflowFactor));
    EXPECT_TRUE(title.second.isEmpty()) << "the artist gives way when the title alone is too long";
}

// Frame by frame through a change of peek row, the old text and the new one
// are never drawn at once.
TEST(RowFadeTest, TheOldRowIsGoneBeforeTheNewOneShows) {
    // The leaving row fades from 1 to 0 over the first half of the change and the new row rises
    // over the second half. At 0.5 both are 0; the 61-frame sweep checks that they are never
    // visible together.
    const struct {
        double progress;
        RowOpacities opacities;
    } cases[] = {
        {0, {1, 0}}, {0.25, {0.5, 0}}, {0.5, {0, 0}}, {0.75, {0, 0.5}}, {1, {0, 1}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(rowOpacities(c.progress), c.opacities) << c.progress;
    for (int frame = 0; frame <= 60; ++frame) {
        const RowOpacities at = rowOpacities(frame / 60.0);
        EXPECT_TRUE(at.leaving == 0 || at.shown == 0) << "frame " << frame;
    }
}

// Seconds after the row appeared, and how far it has scrolled then.
TEST(RowScrollTest, RestsScrollsOnceAndRestsAtTheEnd) {
    const double overflow = 90;
    // Both cases together fix restAtStart + restAtEnd at 1.8 s: a 3 s peek leaves 1.2 s to scroll.
    // A 4 s peek leaves 2.2 s, but 90 px then moves at the slowest speed and finishes in 2 s (45
    // px/s), so it is half way after 1 s. A 1.5 s peek leaves no time and shows its end at once.
    const double shownFor = 4; // 2.2 s to scroll 90 px: slowest speed, 2 s
    const struct {
        const char* name;
        double overflow;
        double elapsed;
        double shownFor;
        double offset;
        bool underWay;
    } cases[] = {
        {"a row that fits never moves", 0, 2, shownFor, 0, false},
        {"rests at its start", overflow, RowScroll::restAtStart, shownFor, 0, true},
        {"half way", overflow, RowScroll::restAtStart + 1, shownFor, 45, true},
        {"end in view", overflow, RowScroll::restAtStart + 2, shownFor, overflow, false},
        {"rests at its end", overflow, 10, shownFor, overflow, false},
        // 3 s peek: 1.2 s to scroll 240 px, so 200 px a second.
        {"a short peek scrolls faster", 240, RowScroll::restAtStart + 0.6, 3, 120, true},
        {"and still ends with its end in view", 240, 3 - RowScroll::restAtEnd, 3, 240, false},
        {"a peek too short to scroll shows the end at once", 50, 1, 1.5, 50, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // offset is clamped between 0 and overflow, and isUnderWay is true from the start rest
        // until the end comes into view.
        EXPECT_NEAR(RowScroll::offset(c.overflow, c.elapsed, c.shownFor), c.offset, 1e-9);
        EXPECT_EQ(RowScroll::isUnderWay(c.overflow, c.elapsed, c.shownFor), c.underWay);
    }
}

// The peek is given no duration, and the steps assume 3 s. The row rests at 0, is moving 0.3 s
// after the start rest, and sits further along at 3 − restAtEnd. It then stays put, because
// scrolling follows the virtual clock only.
TEST_F(ClosedViewTest, ALongSongChangePeekScrollsInVirtualTimeAndStops) {
    frame();
    playSong(true, QStringLiteral("The Longest Title Anyone Has Given a Song"),
             QStringLiteral("The Orchestra of the Late Evening"));
    models.state.showPeek(Peek::track());
    frame();
    EXPECT_EQ(view.rowScrollOffset(), 0);
    clock.advance(RowScroll::restAtStart + 0.3);
    const double moving = view.rowScrollOffset();
    EXPECT_GT(moving, 0);
    clock.advance(3 - RowScroll::restAtStart - 0.3 - RowScroll::restAtEnd);
    const double atEnd = view.rowScrollOffset();
    EXPECT_GT(atEnd, moving);
    clock.advance(0.5);
    EXPECT_EQ(view.rowScrollOffset(), atEnd) << "rests with its end in view";
}

} // namespace
