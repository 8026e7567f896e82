// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/notch/NotchRootView.h"

#include "ViewFixture.h"
#include "ui/notch/ClosedView.h"
#include "ui/panel/NotchPanel.h"
#include "ui/widgets/EQBars.h"

#include <QSignalSpy>
#include <QTest>

namespace {

// Each test builds a fresh root view on the fixture's models and manual clock and shows it at
// once, so child visibility and the bars' ticking behave as they would on screen.
struct NotchRootViewTest : ViewFixture {
    NotchRootView root{notchSources, clock};

    NotchRootViewTest() { root.show(); }

    NotchInputs& inputs() { return root.inputs(); }
    // This is the bounding box of the outline as currently drawn, mid-animation included, not the
    // bounding box of the target geometry.
    QRectF outline() const { return root.currentOutline().boundingRect(); }

    // Nothing but black may be drawn at a pixel whose centre lies outside the
    // outline: the shape's own antialiased edge, or the shadow.
    int pixelsOutsideOutline(int pixelRatio = 1) {
        // The image is sized in device pixels and given its ratio, so render draws in logical
        // coordinates while the loop walks every device pixel; at ratio 2 an 800 by 340 view gives
        // 1600 by 680 pixels.
        QImage image(root.size() * pixelRatio, QImage::Format_ARGB32);
        image.setDevicePixelRatio(pixelRatio);
        image.fill(Qt::transparent);
        root.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
        const QPainterPath shape = root.currentOutline();
        int outside = 0;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                const QRgb colour = image.pixel(x, y);
                // Fully transparent pixels are skipped, and so is pure black at any alpha, which
                // is what lets the antialiased edge and the shadow pass.
                if (qAlpha(colour) == 0 || (qRed(colour) == 0 && qGreen(colour) == 0 && qBlue(colour) == 0))
                    continue;
                // The pixel centre is mapped back to logical coordinates before the hit test: at
                // ratio 2, pixel (615, 10) is tested at (307.75, 5.25).
                if (!shape.contains(QPointF(x + 0.5, y + 0.5) / pixelRatio))
                    ++outside;
            }
        }
        return outside;
    }
};

// With a compositor the window is cut to its bounding region: whatever the
// view draws outside it, the soft shadow below the open card above all, ends
// at a hard edge.
TEST_F(NotchRootViewTest, TheWindowsBoundingRegionHoldsEverythingDrawnWithTheShadow) {
    // The shadow exists only for the open card, so the test opens and settles the view before
    // asking for the shadow's rectangle.
    models.state.open();
    root.finishAnimations();
    const QRectF shadow = root.shadowRect();
    ASSERT_FALSE(shadow.isEmpty());
    // The shadow must reach below the outline by more than its own offset, or the pixel check
    // below would prove nothing about its soft edge.
    EXPECT_GT(shadow.bottom(), outline().bottom() + NotchRootView::shadowOffset);
    // toPolygon rounds the fill polygon to whole pixels, giving an integer region that follows the
    // outline.
    const QRegion outlineRegion(root.currentOutline().toFillPolygon().toPolygon());
    // The region comes from NotchPanel's static helper, fed the outline region, an empty region
    // and the shadow rectangle widened to whole pixels.
    const QRegion bounding =
        NotchPanel::boundingRegion(outlineRegion, QRegion(), shadow.toAlignedRect(), true);

    QImage image(root.size(), QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    root.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    int cut = 0;
    int lowest = 0;
    // Unlike pixelsOutsideOutline, this loop counts every pixel with any alpha, black shadow
    // included. The variable lowest keeps the bottom-most row on which anything was drawn.
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (qAlpha(image.pixel(x, y)) == 0)
                continue;
            lowest = std::max(lowest, y);
            if (!bounding.contains(QPoint(x, y)))
                ++cut;
        }
    }
    EXPECT_EQ(cut, 0) << "drawn pixels outside the window's region";
    // Requiring more than eight pixels below the outline rules out a shadow that is only the
    // card's antialiased edge.
    EXPECT_GT(lowest, outline().bottom() + 8) << "the shadow reaches well below the card";

    // Closed, there is no shadow and the region is the outline's.
    models.state.close();
    root.finishAnimations();
    EXPECT_TRUE(root.shadowRect().isEmpty());
}

TEST_F(NotchRootViewTest, HangsTheShapeFromTheMiddleOfTheTopEdge) {
    // The view keeps a fixed 800 by 340 size while the shape changes, so every expected x is (800
    // - frame width) / 2.
    EXPECT_EQ(root.size(), QSize(800, 340));
    models.state.setNotchSize({185, 32});
    root.finishAnimations();
    // With a frame 185 wide, the left edge is (800 - 185) / 2 = 307.5.
    EXPECT_EQ(outline(), QRectF(307.5, 0, 185, 32));

    // A running timer widens the frame to 289, so x becomes (800 - 289) / 2 = 255.5 while the
    // height stays 32.
    models.timer.start(60);
    root.finishAnimations();
    EXPECT_EQ(outline(), QRectF(255.5, 0, 289, 32));

    models.state.open();
    root.finishAnimations();
    // Open, the frame is 668 by 226 and starts at (800 - 668) / 2 = 66.
    EXPECT_EQ(outline(), QRectF(66, 0, 668, 226));
    EXPECT_TRUE(root.openView()->isVisible());
    // The open view covers only the 640-wide body: 66 plus the open shape's 14-pixel ear gives x
    // 80, and it ends at 720.
    EXPECT_EQ(root.openView()->geometry(), QRect(80, 0, 640, 226));
    EXPECT_FALSE(root.closedView().isVisible());
}

TEST_F(NotchRootViewTest, APeekGrowsTheShapeOnASpringAndReportsEveryStep) {
    root.finishAnimations();
    // The spy is attached after the settle, so it counts only the peek's own animation steps.
    QSignalSpy outlineSpy(&root, &NotchRootView::outlineChanged);
    models.state.showPeek(Peek::track(), 3);
    EXPECT_TRUE(root.isAnimating());
    // The target frame is set immediately, while the drawn outline still has the closed size.
    EXPECT_EQ(root.targetGeometry().frame(), QSizeF(332, 66));

    double previousHeight = outline().height();
    for (int i = 0; i < 6; ++i) {
        root.advanceAnimations(1.0 / 60);
        EXPECT_GT(outline().height(), previousHeight);
        previousHeight = outline().height();
    }
    // Six advances yield six outlineChanged signals, one per step.
    EXPECT_EQ(outlineSpy.count(), 6);
    EXPECT_LT(outline().height(), 66);

    // The loop is capped at 120 frames, two seconds, so a spring that never settles fails the test
    // rather than hanging it.
    for (int i = 0; i < 120 && root.isAnimating(); ++i)
        root.advanceAnimations(1.0 / 60);
    EXPECT_FALSE(root.isAnimating());
    // The shape settles exactly on the target, centred at (800 - 332) / 2 = 234.
    EXPECT_EQ(outline(), QRectF(234, 0, 332, 66));
}

TEST_F(NotchRootViewTest, ContentNeverShowsOutsideTheShapeWhileItGrows) {
    playSong();
    root.finishAnimations();
    models.state.showPeek(Peek::meeting(QStringLiteral("Standup"), QStringLiteral("In 5 min")), 8);
    // Thirty milliseconds in, the shape is far from its final frame, which is when content laid
    // out for the final size could leak past it.
    root.advanceAnimations(0.03);
    ASSERT_TRUE(root.isAnimating());
    ASSERT_LT(outline().height(), 60) << "the row must still be partly outside the shape";
    EXPECT_EQ(pixelsOutsideOutline(), 0);
    // Rendering again at ratio 2 also samples the half-pixel positions along the curves.
    EXPECT_EQ(pixelsOutsideOutline(2), 0) << "on a screen with two pixels to the point";
}

TEST_F(NotchRootViewTest, AnExpiredTrackPeekFadesUnderTheShrinkingRow) {
    playSong();
    models.state.showPeek(Peek::track(), 3);
    root.finishAnimations();
    const auto textInRow = [this] {
        QImage image(root.size(), QImage::Format_ARGB32);
        image.fill(Qt::transparent);
        root.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
        int bright = 0;
        // Rows 34 to 65 lie below the 32-high closed notch and inside the 66-high track peek, so
        // only the peek's text can light them; a grey level above 100 counts as text.
        for (int y = 34; y < 66; ++y) {
            for (int x = 0; x < image.width(); ++x)
                bright += qGray(image.pixel(x, y)) > 100 ? 1 : 0;
        }
        return bright;
    };
    ASSERT_GT(textInRow(), 0) << "title and artist under the notch";

    // Advancing the clock by the peek's 3 seconds ends it in the state and leaves the view to
    // animate the shrink.
    clock.advance(3);
    ASSERT_FALSE(models.state.peek());
    root.advanceAnimations(0.05);
    ASSERT_GT(outline().height(), 50) << "the row is still shrinking";
    EXPECT_GT(textInRow(), 0) << "the title fades with the row instead of vanishing at once";
    // While the row shrinks, the closed view keeps the leaving row to draw, here the title given
    // to playSong.
    ASSERT_TRUE(root.closedView().leavingRow());
    EXPECT_EQ(root.closedView().leavingRow()->first.text, QStringLiteral("Paper Lanterns"));
    EXPECT_EQ(pixelsOutsideOutline(), 0);

    root.finishAnimations();
    EXPECT_EQ(textInRow(), 0);
    EXPECT_FALSE(root.closedView().leavingRow());
    EXPECT_EQ(root.closedView().height(), 32) << "the room kept for the fade is given back";
}

TEST_F(NotchRootViewTest, OpeningFadesTheContentsAndEndsWithTheCardShown) {
    playSong();
    root.finishAnimations();
    auto* bars = root.closedView().findChild<EQBars*>();
    ASSERT_TRUE(bars->isTicking());

    models.state.open();
    // A tenth of a second into opening, the closed view is already hidden, and the shape must
    // still clip whatever is drawn.
    root.advanceAnimations(0.1);
    EXPECT_FALSE(root.closedView().isVisible());
    EXPECT_FALSE(bars->isTicking()) << "the closed notch stops its bars while the card shows";
    EXPECT_EQ(pixelsOutsideOutline(), 0);

    for (int i = 0; i < 120 && root.isAnimating(); ++i)
        root.advanceAnimations(1.0 / 60);
    EXPECT_TRUE(root.openView()->isVisible());

    models.state.close();
    root.finishAnimations();
    EXPECT_TRUE(root.closedView().isVisible());
    EXPECT_TRUE(bars->isTicking());
}

TEST_F(NotchRootViewTest, ASmallRepaintInsideTheShapeStaysBlackBehindTheBars) {
    playSong();
    root.finishAnimations();
    auto* bars = root.closedView().findChild<EQBars*>();
    // The patch is the bars' rectangle mapped into root coordinates.
    const QRect patch(bars->mapTo(&root, QPoint(0, 0)), bars->size());
    QImage image(root.size(), QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    // Passing the patch's top-left as the target offset and the patch as the source region keeps
    // image coordinates equal to root coordinates.
    root.render(&image, patch.topLeft(), QRegion(patch), QWidget::DrawChildren);
    // Full alpha at the patch corner shows that the black fill is painted even when only a small
    // region is redrawn.
    EXPECT_EQ(image.pixelColor(patch.topLeft()).alpha(), 255);
    int coloured = 0;
    for (int y = patch.top(); y <= patch.bottom(); ++y)
        for (int x = patch.left(); x <= patch.right(); ++x)
            coloured += image.pixelColor(x, y).red() > 100 ? 1 : 0;
    EXPECT_GT(coloured, 0) << "the bars themselves";
    EXPECT_EQ(qAlpha(image.pixel(patch.right() + 2, patch.top())), 0) << "nothing outside the patch";
}

TEST_F(NotchRootViewTest, TheOpenShapeCastsAShadowTheClosedOneDoesNot) {
    root.finishAnimations();
    QImage closed = root.grab().toImage();
    // Closed, the point 8 pixels below the 32-high shape stays fully transparent.
    EXPECT_EQ(qAlpha(closed.pixel(400, 40)), 0);

    models.state.open();
    root.finishAnimations();
    const QImage open = root.grab().toImage();
    // Row 100 lies inside the 226-high open card, so the pixel there is opaque black.
    EXPECT_EQ(open.pixelColor(400, 100), QColor(Qt::black));
    // This samples the pixel six rows below the card's bottom edge at 226.
    const int below = qAlpha(open.pixel(400, 226 + 6));
    EXPECT_GT(below, 40);
    EXPECT_LT(below, 140) << "half-opaque black, fading out";
    // By row 330, near the bottom of the 340-high view, the shadow has faded out completely.
    EXPECT_EQ(qAlpha(open.pixel(400, 330)), 0);
}

TEST_F(NotchRootViewTest, ClickingTheClosedShapeOpensIt) {
    root.finishAnimations();
    // The point (100, 100) lies outside the closed shape, which spans x 307.5 to 492.5 and y 0 to
    // 32.
    QTest::mouseClick(&root, Qt::LeftButton, {}, QPoint(100, 100));
    EXPECT_FALSE(models.state.isOpen()) << "outside the shape";

    models.state.setTab(Tab::stats);
    // The point (400, 16) is the middle of the closed shape.
    QTest::mouseClick(&root, Qt::LeftButton, {}, QPoint(400, 16));
    EXPECT_TRUE(models.state.isOpen());
    EXPECT_EQ(models.state.tab(), Tab::stats) << "a plain click chooses no tab";

    root.finishAnimations();
    models.state.setTab(Tab::notes);
    // Open, the point (400, 100) is inside the card, yet the click changes neither the open state
    // nor the tab.
    QTest::mouseClick(&root, Qt::LeftButton, {}, QPoint(400, 100));
    EXPECT_TRUE(models.state.isOpen());
    EXPECT_EQ(models.state.tab(), Tab::notes) << "the root does nothing while open";
}

TEST_F(NotchRootViewTest, ClickingWhileTheKeyboardIsLockedOpensTheCleanTab) {
    // With the lock taken first, the click is expected to open on the clean tab instead of the one
    // last chosen.
    models.keys.lock(42);
    root.finishAnimations();
    QTest::mouseClick(&root, Qt::LeftButton, {}, QPoint(400, 16));
    EXPECT_TRUE(models.state.isOpen());
    EXPECT_EQ(models.state.tab(), Tab::clean);
}

} // namespace
