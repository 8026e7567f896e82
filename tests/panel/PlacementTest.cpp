// SPDX-License-Identifier: GPL-3.0-or-later
#include "panel/NotchFixture.h"

#include <functional>

#include <gtest/gtest.h>

namespace {

// Only the available area is lowered by the menu bar; the inset and auxiliary widths are left out.
ScreenInfo plainScreen(QRectF frame, double menuBar) {
    return {frame, frame.adjusted(0, menuBar, 0, 0)};
}

// Gives the screen an inset plus the left and right auxiliary widths, the areas on either side of
// a camera notch.
ScreenInfo notchedScreen(QRectF frame, double inset, double left, double right) {
    return {frame, frame.adjusted(0, inset, 0, 0), inset, left, right};
}

struct MeasureCase {
    const char* name;
    ScreenInfo screen;
    QSizeF notch;
};

// With no notch the height is the menu bar clamped to 24…32 (37→32, 22→24, 0→24, 27 kept) and the
// width is 185. With auxiliary areas the width is what they leave: 1512 − 664 − 664 = 184, while
// 1512 − 700 − 700 = 112 is raised to 120. An inset without auxiliary areas counts as a plain menu
// bar.
TEST(PanelGeometryTest, MeasuresTheNotchOrFallsBackToAMenuBarBlock) {
    const QRectF laptop(0, 0, 1512, 982);
    const MeasureCase cases[] = {
        {"menu bar 37 is lowered to 32", plainScreen(laptop, 37), {185, 32}},
        {"menu bar 22 is raised to 24", plainScreen(laptop, 22), {185, 24}},
        {"no panel at all gives 24", plainScreen(laptop, 0), {185, 24}},
        {"menu bar 27 is kept", plainScreen(laptop, 27), {185, 27}},
        {"a screen below another measures from its own top",
         plainScreen(QRectF(0, 1080, 1920, 1080), 30),
         {185, 30}},
        {"auxiliary areas 664 and 664", notchedScreen(laptop, 32, 664, 664), {184, 32}},
        {"auxiliary areas 700 and 700 are raised to 120", notchedScreen(laptop, 32, 700, 700), {120, 32}},
        {"an inset without auxiliary areas is no notch",
         {laptop, laptop.adjusted(0, 37, 0, 0), 37},
         {185, 32}},
    };
    // Each case is checked on its own; a failure prints the case name and the loop goes on.
    for (const MeasureCase& c : cases)
        EXPECT_EQ(PanelGeometry::measureNotch(c.screen, NotchAnchor::topEdge), c.notch) << c.name;
}

// belowPanel hangs the bare 185 × 24 block from the work area's top (27, or 1080 + 30 = 1110 on a
// lower screen), while topEdge makes the notch cover the panel. A work area starting at 330 on a
// 982-high screen is lower than a third of the way down, so it counts as no top panel. A notched
// screen ignores the anchor.
TEST(PanelGeometryTest, BelowAPanelTheNotchIsTheBareBlockHungFromThePanelsLowerEdge) {
    const QRectF laptop(0, 0, 1512, 982);
    struct Case {
        const char* name;
        ScreenInfo screen;
        NotchAnchor anchor;
        double top;
        QSizeF notch;
    };
    const Case cases[] = {
        {"below Xfce's 27 point panel", plainScreen(laptop, 27), NotchAnchor::belowPanel, 27, {185, 24}},
        {"over it at the top edge", plainScreen(laptop, 27), NotchAnchor::topEdge, 0, {185, 27}},
        {"below a 37 point panel the notch stays 24",
         plainScreen(laptop, 37),
         NotchAnchor::belowPanel,
         37,
         {185, 24}},
        {"without a panel both are the same", plainScreen(laptop, 0), NotchAnchor::belowPanel, 0, {185, 24}},
        {"without a panel, top edge", plainScreen(laptop, 0), NotchAnchor::topEdge, 0, {185, 24}},
        {"a screen below another hangs from its own panel",
         plainScreen(QRectF(0, 1080, 1920, 1080), 30),
         NotchAnchor::belowPanel,
         1110,
         {185, 24}},
        {"an area starting a third of the way down is no top panel",
         plainScreen(laptop, 330),
         NotchAnchor::belowPanel,
         0,
         {185, 24}},
        {"a camera notch always hangs from the top edge",
         notchedScreen(laptop, 32, 664, 664),
         NotchAnchor::belowPanel,
         0,
         {184, 32}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(PanelGeometry::hangingTop(c.screen, c.anchor), c.top) << c.name;
        EXPECT_EQ(PanelGeometry::measureNotch(c.screen, c.anchor), c.notch) << c.name;
    }
}

// The returned top is the lowest of the work area's top and the bottom of each dock that overlaps
// the screen horizontally, capped at the screen's bottom. The bottom never changes. i3bar ends at
// x 1512, where the right screen starts, so it does not count there. The strip reaching to 1002
// lowers the top of the screen starting at 982, and the strip reaching to 5000 stops at 982.
TEST(PanelGeometryTest, DockStrutsThatReachIntoTheScreenLowerItsAvailableTop) {
    const QRectF left(0, 0, 1512, 982);
    const QRectF right(1512, 0, 1920, 1080);
    const QRectF below(0, 982, 1512, 982);
    const QRectF i3bar(0, 0, 1512, 20);
    struct Case {
        const char* name;
        QRectF frame;
        QRectF available;
        std::vector<QRectF> docks;
        double top;
    };
    const Case cases[] = {
        {"no docks keep the work area", left, left.adjusted(0, 27, 0, 0), {}, 27},
        {"i3bar's strip", left, left, {i3bar}, 20},
        {"a strip on the screen to the right", right, right, {i3bar}, 0},
        {"a strip across both screens", right, right, {QRectF(0, 0, 3432, 24)}, 24},
        {"a strip that ends above a lower screen", below, below, {i3bar}, 982},
        {"a strip reaching into a lower screen", below, below, {QRectF(0, 0, 1512, 1002)}, 1002},
        {"a work area already lower wins", left, left.adjusted(0, 27, 0, 0), {i3bar}, 27},
        {"the deepest of several strips", left, left, {i3bar, QRectF(600, 0, 300, 32)}, 32},
        {"a strip past the screen's bottom stops there", left, left, {QRectF(0, 0, 1512, 5000)}, 982},
    };
    for (const Case& c : cases) {
        const QRectF available = PanelGeometry::availableBelowDocks(c.frame, c.available, c.docks);
        EXPECT_EQ(available.top(), c.top) << c.name;
        EXPECT_EQ(available.bottom(), c.available.bottom()) << c.name;
    }
}

// Order of choice: any notched screen, then the primary index, then index 0; an empty list gives
// nullopt.
TEST(PanelGeometryTest, ChoosesTheNotchedScreenThenThePrimaryThenTheFirst) {
    const ScreenInfo external = plainScreen(QRectF(0, 0, 2560, 1440), 25);
    const ScreenInfo builtIn = notchedScreen(QRectF(2560, 0, 1512, 982), 32, 664, 664);
    const ScreenInfo other = plainScreen(QRectF(-1920, 0, 1920, 1080), 25);

    // The built-in display wins even when the external one is primary.
    EXPECT_EQ(PanelGeometry::chooseScreen({external, builtIn}, 0), 1u);
    // Lid closed: only external screens remain, and the primary one is taken.
    EXPECT_EQ(PanelGeometry::chooseScreen({other, external}, 1), 1u);
    EXPECT_EQ(PanelGeometry::chooseScreen({other, external}, std::nullopt), 0u);
    EXPECT_EQ(PanelGeometry::chooseScreen({}, std::nullopt), std::nullopt);
}

// The 800 × 340 frame is centred across the screen's width at its top edge: (1512 − 800) / 2 =
// 356, and 1512 + (1920 − 800) / 2 = 2072.
TEST(PanelGeometryTest, PanelHangsFromTheTopCentreOfItsScreen) {
    EXPECT_EQ(PanelGeometry::panelFrame(QRectF(0, 0, 1512, 982)), QRectF(356, 0, 800, 340));
    // Screens right of and above the first one keep their own origin.
    EXPECT_EQ(PanelGeometry::panelFrame(QRectF(1512, -200, 1920, 1080)), QRectF(2072, -200, 800, 340));
}

// The shape is centred on the 1512 screen: the bare notch at (1512 − 185) / 2 = 663.5, with a
// timer running (1512 − 289) / 2 = 611.5, and open (1512 − 668) / 2 = 422.
TEST(NotchPlacementTest, ShapeRectFollowsOpenClosedAndLiveActivities) {
    NotchFixture f;
    EXPECT_EQ(f.placement->shapeRect(), QRectF()) << "before the first placement";

    f.placeOnLaptop();
    EXPECT_EQ(f.models->state.notchSize(), QSizeF(185, 24));
    EXPECT_EQ(f.placement->shapeRect(), QRectF(663.5, 0, 185, 24)) << "bare notch, no ears";

    f.models->timer.start(60);
    EXPECT_EQ(f.placement->shapeRect(), QRectF(611.5, 0, 289, 24)) << "277 wide plus two ears of 6";

    f.models->state.open();
    EXPECT_EQ(f.placement->shapeRect(), QRectF(422, 0, 668, 226)) << "640 plus two ears of 14";
}

// Where the closed notch takes the pointer, as the models leave it: each case
// sets up the state on the laptop screen and names the hit area it expects.
TEST(NotchPlacementTest, HiddenWhenIdleKeepsAStripThatTakesThePointer) {
    using Presence = PanelGeometry::NotchPresence;
    // With hide-when-idle on and nothing live, only a 3-high strip across the notch's width stays.
    const QRectF bare(663.5, 0, 185, 24);
    const QRectF strip(663.5, 0, 185, 3);
    const struct {
        const char* name;
        std::function<void(Models&)> setUp;
        Presence presence;
        std::optional<QRectF> hitArea;
    } cases[] = {
        {"setting off: the bare notch with its margin", [](Models&) {}, Presence::drawn,
         PanelGeometry::grown(bare, PanelGeometry::hitMargin)},
        {"nothing live: the strip alone", [](Models& m) { m.state.setHideWhenIdle(true); }, Presence::strip,
         strip},
        {"a countdown is live",
         [](Models& m) {
             m.state.setHideWhenIdle(true);
             m.timer.start(60);
         },
         Presence::drawn, PanelGeometry::grown(QRectF(611.5, 0, 289, 24), PanelGeometry::hitMargin)},
        {"a peek shows",
         [](Models& m) {
             m.state.setHideWhenIdle(true);
             m.state.showPeek(Peek::capsLock(true));
         },
         Presence::drawn, PanelGeometry::grown(QRectF(611.5, 0, 289, 24), PanelGeometry::hitMargin)},
        {"quiet over a full-screen program: nowhere",
         [](Models& m) {
             m.state.setHideWhenIdle(true);
             m.state.setQuiet(true);
         },
         Presence::hidden, std::nullopt},
        {"open: drawn whatever else holds",
         [](Models& m) {
             m.state.setHideWhenIdle(true);
             m.state.open();
         },
         Presence::drawn, PanelGeometry::grown(QRectF(422, 0, 668, 226), PanelGeometry::hitMargin)},
    };
    // Each case gets a fresh fixture, so state from one setUp never carries into the next.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        NotchFixture f;
        f.placeOnLaptop();
        c.setUp(*f.models);
        EXPECT_EQ(f.placement->presence(), c.presence);
        EXPECT_EQ(f.placement->hitArea(), c.hitArea);
    }
}

// An empty screen list returns nullopt and keeps the last screen and notch size rather than
// clearing them.
TEST(NotchPlacementTest, NoScreensChangeNothing) {
    NotchFixture f;
    EXPECT_EQ(f.placement->place({}, std::nullopt), std::nullopt);
    EXPECT_FALSE(f.placement->hasScreen());

    f.placeOnLaptop();
    f.models->state.setNotchSize({200, 30});
    EXPECT_EQ(f.placement->place({}, std::nullopt), std::nullopt);
    EXPECT_EQ(f.models->state.notchSize(), QSizeF(200, 30));
    EXPECT_EQ(f.placement->screenFrame(), NotchFixture::laptop.frame) << "the last screen stays";
}

// With no placement set, the notch hangs below the 27 panel; switching to topEdge moves it to y 0
// and takes the panel's height.
TEST(NotchPlacementTest, ThePlacementSettingHangsTheNotchBelowOrOverATopPanel) {
    NotchFixture f;
    const ScreenInfo xfce = plainScreen(QRectF(0, 0, 1512, 982), 27);
    EXPECT_EQ(f.placement->place({xfce}, 0), QRectF(356, 27, 800, 340));
    EXPECT_EQ(f.models->state.notchSize(), QSizeF(185, 24));
    EXPECT_EQ(f.placement->shapeRect(), QRectF(663.5, 27, 185, 24));

    f.models->state.setNotchPlacement("topEdge");
    EXPECT_EQ(f.placement->place({xfce}, 0), QRectF(356, 0, 800, 340));
    EXPECT_EQ(f.models->state.notchSize(), QSizeF(185, 27));
    EXPECT_EQ(f.placement->shapeRect(), QRectF(663.5, 0, 185, 27));
}

// The built-in screen wins over the primary external one. Once only the external screen is left,
// its 40 menu bar is lowered to 32, and everything is centred on its width: 1512 + (2560 − 800) /
// 2 = 2392, and 1512 + (2560 − 185) / 2 = 2699.5.
TEST(NotchPlacementTest, MovingToAnotherScreenMeasuresItsMenuBar) {
    NotchFixture f;
    f.models->state.setNotchPlacement("topEdge");
    const ScreenInfo builtIn = notchedScreen(QRectF(0, 0, 1512, 982), 32, 664, 664);
    const ScreenInfo external = plainScreen(QRectF(1512, 0, 2560, 1440), 40);
    EXPECT_EQ(f.placement->place({builtIn, external}, 1), QRectF(356, 0, 800, 340));
    EXPECT_EQ(f.models->state.notchSize(), QSizeF(184, 32));

    EXPECT_EQ(f.placement->place({external}, 0), QRectF(2392, 0, 800, 340));
    EXPECT_EQ(f.models->state.notchSize(), QSizeF(185, 32));
    EXPECT_EQ(f.placement->shapeRect(), QRectF(2699.5, 0, 185, 32));
}

} // namespace
