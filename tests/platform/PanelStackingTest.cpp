// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/linux/X11StackingGuard.h"

#include <gtest/gtest.h>

namespace {

StackedWindow managed(std::uint32_t id) {
    return {id, true, true, true, false};
}

StackedWindow popup(std::uint32_t id) {
    return {id, false, true, true, false};
}

// Each case lists the windows above the panel from bottom to top, so raiseAbove returns the id of
// the last window that counts. A window counts if it is viewable, covers the panel and is not a
// popup. A full-screen window that covers the panel gives no sibling at all, even with a window
// above it.
TEST(PanelStackingTest, RaisesJustAboveTheTopmostManagedWindowCoveringThePanel) {
    // Each variant below starts as a managed window and turns off one thing a window needs to
    // count, or turns on full screen.
    StackedWindow hidden = managed(3);
    hidden.viewable = false;
    StackedWindow elsewhere = managed(4);
    elsewhere.overlapsPanel = false;
    StackedWindow fullScreen = managed(5);
    fullScreen.fullScreen = true;
    // The copy keeps fullScreen set and only moves the window off the panel, so in the last case
    // it is ignored and window 1 wins again.
    StackedWindow fullScreenElsewhere = fullScreen;
    fullScreenElsewhere.overlapsPanel = false;

    struct Case {
        const char* name;
        std::vector<StackedWindow> above;
        std::optional<std::uint32_t> sibling;
    };
    const Case cases[] = {
        {"nothing above", {}, std::nullopt},
        {"a raised application window", {managed(1)}, 1},
        {"the topmost of several", {managed(1), managed(2)}, 2},
        {"a menu above stays above", {managed(1), popup(9)}, 1},
        {"only menus and tooltips above", {popup(8), popup(9)}, std::nullopt},
        {"an unmapped frame", {hidden}, std::nullopt},
        {"a window on another screen", {managed(1), elsewhere}, 1},
        {"a full-screen window keeps the top", {managed(1), fullScreen}, std::nullopt},
        {"a dialog over a full-screen video", {fullScreen, managed(1)}, std::nullopt},
        {"full screen on another screen", {managed(1), fullScreenElsewhere}, 1},
    };
    // The case name goes with each failure, so one failing row can be told from the others.
    for (const Case& c : cases)
        EXPECT_EQ(PanelStacking::raiseAbove(c.above), c.sibling) << c.name;
}

} // namespace
