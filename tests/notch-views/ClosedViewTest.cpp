// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/notch/ClosedView.h"

#include "ViewFixture.h"
#include "ui/widgets/ArtView.h"
#include "ui/widgets/EQBars.h"
#include "ui/widgets/MiniBar.h"

#include <QFontMetricsF>
#include <QGraphicsEffect>

namespace {

struct ClosedViewTest : ViewFixture {
    NotchInputs inputs{notchSources, clock};
    ClosedView view{inputs};

    // Frames the view at the closed size and lets any change fade to its end.
    void frame() {
        view.setGeometry(QRect(QPoint(0, 0), models.state.closedSize(inputs.live()).toSize()));
        view.show();
        view.finishAnimations();
    }
    template <typename T> T* child() const { return view.findChild<T*>(); }
};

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
    EXPECT_EQ(bar->size(), QSize(30, 5));
    clock.advance(1.6);
    frame();
    EXPECT_FALSE(bar->isVisible());
}

TEST_F(ClosedViewTest, LongDownloadNamesAreShortenedInTheMiddle) {
    const QString name = QStringLiteral("quarterly-report-final-revised-for-the-board-2026.pdf");
    ClosedFacts facts;
    facts.peek = Peek::download(name);
    const Row row = rowBelow(facts);
    const double available = 320 - 36;
    const ClosedView::FittedRow fitted = ClosedView::fitRow(row, available);
    EXPECT_EQ(fitted.first, QStringLiteral("Downloaded"));
    EXPECT_LE(fitted.width(), available);
    EXPECT_NE(fitted.second, name);
    EXPECT_TRUE(fitted.second.startsWith(QStringLiteral("quarterly")));
    EXPECT_TRUE(fitted.second.endsWith(QStringLiteral(".pdf")));
    EXPECT_TRUE(fitted.second.contains(QChar(0x2026)));

    facts.peek = Peek::download(QStringLiteral("a.pdf"));
    EXPECT_EQ(ClosedView::fitRow(rowBelow(facts), available).second, QStringLiteral("a.pdf"));
}

TEST_F(ClosedViewTest, ALongTitleKeepsItsRowWithinTheNotch) {
    ClosedFacts facts;
    facts.peek = Peek::track();
    facts.title = QString(60, QLatin1Char('W'));
    facts.artist = QStringLiteral("Artist");
    const ClosedView::FittedRow fitted = ClosedView::fitRow(rowBelow(facts), 284);
    EXPECT_LE(fitted.width(), 284);
    EXPECT_TRUE(fitted.second.isEmpty()) << "the artist gives way when the title alone fills the row";
}

} // namespace
