// SPDX-License-Identifier: GPL-3.0-or-later
#include "ChildProcess.h"
#include "DesktopSession.h"
#include "ProgramPath.h"
#include "TemporaryFolder.h"
#include "XcbEvents.h"
#include "XvfbServer.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>
#include <xcb/shape.h>
#include <xcb/xcb.h>

// The real program on a private X server without a window manager or
// compositor: where its window lands, which clicks it lets through, and how
// its shape follows caps lock.

namespace {

using namespace std::chrono_literals;
using tobrin::test::ChildProcess;
using tobrin::test::desktopOptions;
using tobrin::test::eventually;
using tobrin::test::onPath;
using tobrin::test::TemporaryFolder;
using tobrin::test::XvfbServer;

using tobrin::test::XcbReply;

struct WindowInfo {
    xcb_window_t window = 0;
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

struct PanelOnXvfbTest : ::testing::Test {
    XvfbServer xvfb;
    TemporaryFolder home;
    ChildProcess tobrin;
    xcb_connection_t* x = nullptr;
    xcb_window_t root = 0;
    xcb_window_t below = 0;
    std::string xdotoolPath;

    void SetUp() override {
        xdotoolPath = onPath("xdotool");
        if (onPath("Xvfb").empty() || xdotoolPath.empty())
            GTEST_SKIP() << "needs Xvfb and xdotool";
        ASSERT_TRUE(xvfb.start());
        x = xcb_connect(xvfb.display().c_str(), nullptr);
        ASSERT_FALSE(xcb_connection_has_error(x));
        root = xcb_setup_roots_iterator(xcb_get_setup(x)).data->root;

        // A window under everything that records the clicks reaching it.
        below = xcb_generate_id(x);
        const uint32_t events = XCB_EVENT_MASK_BUTTON_PRESS;
        xcb_create_window(x, XCB_COPY_FROM_PARENT, below, root, 0, 0, 1512, 982, 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK, &events);
        xcb_map_window(x, below);
        xcb_flush(x);

        // No session bus: the single-instance lock falls back to a file, and
        // nothing of the user's session is touched.
        ASSERT_TRUE(
            tobrin.start(TOBRIN_EXECUTABLE, {},
                         desktopOptions(xvfb.display(), home, "unix:path=" + home.filePath("no-bus"))));
    }

    void TearDown() override {
        tobrin.stop();
        if (x)
            xcb_disconnect(x);
    }

    void xdotool(const std::vector<std::string>& arguments) { run(xdotoolPath, arguments); }

    void run(const std::string& program, const std::vector<std::string>& arguments) {
        ChildProcess tool;
        ChildProcess::Options options;
        options.input = ChildProcess::Input::Null;
        options.environment = {{"DISPLAY", xvfb.display()}};
        ASSERT_TRUE(tool.start(program, arguments, options));
        const std::optional<int> status = tool.waitForExit(5s);
        ASSERT_TRUE(status && WIFEXITED(*status) && WEXITSTATUS(*status) == 0);
    }

    std::string nameOf(xcb_window_t window) {
        XcbReply<xcb_get_property_reply_t> reply(
            xcb_get_property_reply(
                x, xcb_get_property(x, 0, window, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 0, 64), nullptr),
            &std::free);
        if (!reply)
            return {};
        return std::string(static_cast<const char*>(xcb_get_property_value(reply.get())),
                           xcb_get_property_value_length(reply.get()));
    }

    std::optional<WindowInfo> findPanelOnce() {
        XcbReply<xcb_query_tree_reply_t> tree(xcb_query_tree_reply(x, xcb_query_tree(x, root), nullptr),
                                              &std::free);
        if (!tree)
            return std::nullopt;
        const xcb_window_t* children = xcb_query_tree_children(tree.get());
        for (int i = 0; i < xcb_query_tree_children_length(tree.get()); ++i) {
            XcbReply<xcb_get_window_attributes_reply_t> attributes(
                xcb_get_window_attributes_reply(x, xcb_get_window_attributes(x, children[i]), nullptr),
                &std::free);
            if (!attributes || attributes->map_state != XCB_MAP_STATE_VIEWABLE ||
                nameOf(children[i]) != "Tobrin")
                continue;
            XcbReply<xcb_get_geometry_reply_t> geometry(
                xcb_get_geometry_reply(x, xcb_get_geometry(x, children[i]), nullptr), &std::free);
            if (geometry && geometry->width == 800)
                return WindowInfo{children[i], geometry->x, geometry->y, geometry->width, geometry->height};
        }
        return std::nullopt;
    }

    WindowInfo waitForPanel() {
        std::optional<WindowInfo> panel;
        eventually([&] { return (panel = findPanelOnce()).has_value(); });
        return panel.value_or(WindowInfo{});
    }

    // The next click that reached the window below, as root coordinates.
    std::optional<std::pair<int, int>> nextClickBelow() {
        return tobrin::test::nextButtonPress(x, std::nullopt, 5s);
    }

    int shapeRectangles(xcb_window_t window, xcb_shape_kind_t kind) {
        XcbReply<xcb_shape_get_rectangles_reply_t> reply(
            xcb_shape_get_rectangles_reply(x, xcb_shape_get_rectangles(x, window, kind), nullptr),
            &std::free);
        return reply ? xcb_shape_get_rectangles_rectangles_length(reply.get()) : -1;
    }

    int boundingWidth(xcb_window_t window) {
        XcbReply<xcb_shape_query_extents_reply_t> reply(
            xcb_shape_query_extents_reply(x, xcb_shape_query_extents(x, window), nullptr), &std::free);
        return reply && reply->bounding_shaped ? reply->bounding_shape_extents_width : -1;
    }

    int boundingHeight(xcb_window_t window) {
        XcbReply<xcb_shape_query_extents_reply_t> reply(
            xcb_shape_query_extents_reply(x, xcb_shape_query_extents(x, window), nullptr), &std::free);
        return reply && reply->bounding_shaped ? reply->bounding_shape_extents_height : -1;
    }

    void expectTopCentreAndClickThrough() {
        const WindowInfo panel = waitForPanel();
        ASSERT_NE(panel.window, 0u) << "the panel never mapped";
        EXPECT_EQ(panel.x, (1512 - 800) / 2);
        EXPECT_EQ(panel.y, 0);
        EXPECT_EQ(panel.height, 340);

        // Inside the panel's window but far from the notch.
        xdotool({"mousemove", "400", "200", "click", "1"});
        EXPECT_EQ(nextClickBelow(), std::make_pair(400, 200));

        // On the notch the panel takes the click once it has seen the pointer there.
        xdotool({"mousemove", "756", "10"});
        ASSERT_TRUE(eventually([&] { return shapeRectangles(panel.window, XCB_SHAPE_SK_INPUT) > 0; }));
        xdotool({"click", "1"});
        // Clicks arrive in order: had the one on the notch gone through, it would come first.
        xdotool({"mousemove", "300", "600", "click", "1"});
        EXPECT_EQ(nextClickBelow(), std::make_pair(300, 600));
    }
};

TEST_F(PanelOnXvfbTest, PanelHangsFromTheTopCentreAndLetsClicksThroughOutsideTheShape) {
    expectTopCentreAndClickThrough();
}

TEST_F(PanelOnXvfbTest, WithACompositorClicksStillPassOutsideTheShape) {
    const std::string xcompmgr = onPath("xcompmgr");
    if (xcompmgr.empty())
        GTEST_SKIP() << "needs xcompmgr";
    ChildProcess compositor;
    ChildProcess::Options options;
    options.input = ChildProcess::Input::Null;
    options.captureError = false;
    options.environment = {{"DISPLAY", xvfb.display()}};
    ASSERT_TRUE(compositor.start(xcompmgr, {}, options));
    expectTopCentreAndClickThrough();
    // With a compositor the window is cut to the notch's hit area (the shape
    // three pixels wider on each side, rounded out to whole pixels, which also
    // keeps its soft edge).
    const xcb_window_t window = findPanelOnce().value_or(WindowInfo{}).window;
    EXPECT_TRUE(eventually([&] {
        const int width = boundingWidth(window);
        return width >= 185 + 6 && width <= 185 + 8;
    })) << boundingWidth(window);
}

TEST_F(PanelOnXvfbTest, WithoutCompositorTheWindowIsCutToTheShapeAndFollowsCapsLock) {
    const WindowInfo panel = waitForPanel();
    ASSERT_NE(panel.window, 0u);
    ASSERT_TRUE(eventually([&] { return boundingWidth(panel.window) == 185; }))
        << boundingWidth(panel.window);

    // The caps-lock peek widens the notch by 92 and adds two ears of 6, whose
    // curves lose up to two pixels at either end to rasterisation.
    xdotool({"key", "Caps_Lock"});
    int widest = 0;
    EXPECT_TRUE(eventually(
        [&] {
            widest = std::max(widest, boundingWidth(panel.window));
            return widest >= 283;
        },
        5s))
        << widest;
    EXPECT_LE(widest, 289 + 8) << "a spring may overshoot a little, never far";
    EXPECT_TRUE(eventually([&] { return boundingWidth(panel.window) == 185; }, 5s)) << "the peek ends";
}

TEST_F(PanelOnXvfbTest, OverAFullScreenWindowTheNotchIsHiddenAndLetsClicksThrough) {
    const WindowInfo panel = waitForPanel();
    ASSERT_NE(panel.window, 0u);
    ASSERT_TRUE(eventually([&] { return boundingWidth(panel.window) == 185; }))
        << boundingWidth(panel.window);

    // The window manager's word for it: the active window is in full-screen state.
    const auto atom = [this](const char* name) {
        XcbReply<xcb_intern_atom_reply_t> reply(
            xcb_intern_atom_reply(x, xcb_intern_atom(x, 0, std::strlen(name), name), nullptr), &std::free);
        return reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
    };
    const xcb_atom_t state = atom("_NET_WM_STATE");
    const xcb_atom_t fullScreen = atom("_NET_WM_STATE_FULLSCREEN");
    const xcb_window_t player = xcb_generate_id(x);
    xcb_create_window(x, XCB_COPY_FROM_PARENT, player, root, 0, 0, 1512, 982, 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT, 0, nullptr);
    xcb_change_property(x, XCB_PROP_MODE_REPLACE, player, state, XCB_ATOM_ATOM, 32, 1, &fullScreen);
    xcb_change_property(x, XCB_PROP_MODE_REPLACE, root, atom("_NET_ACTIVE_WINDOW"), XCB_ATOM_WINDOW, 32, 1,
                        &player);
    xcb_flush(x);
    EXPECT_TRUE(eventually([&] { return boundingWidth(panel.window) == 0; })) << boundingWidth(panel.window);
    xdotool({"mousemove", "756", "10", "click", "1"});
    EXPECT_EQ(nextClickBelow(), std::make_pair(756, 10)) << "a click where the notch was reaches the program";

    // Out of full screen, the notch is back (the pointer moved off it first, so it does not open).
    xdotool({"mousemove", "200", "600"});
    xcb_change_property(x, XCB_PROP_MODE_REPLACE, player, state, XCB_ATOM_ATOM, 32, 0, nullptr);
    xcb_flush(x);
    EXPECT_TRUE(eventually([&] { return boundingWidth(panel.window) == 185; }))
        << boundingWidth(panel.window);
}

// With "hide the notch when nothing is live" on and nothing live.
struct HiddenWhenIdleOnXvfbTest : PanelOnXvfbTest {
    void SetUp() override {
        mkdir(home.filePath("config").c_str(), 0700);
        mkdir(home.filePath("config/tobrin").c_str(), 0700);
        ASSERT_TRUE(home.writeFile("config/tobrin/tobrin.conf", "[General]\nhideWhenIdle=true\n"));
        PanelOnXvfbTest::SetUp();
    }
};

TEST_F(HiddenWhenIdleOnXvfbTest, OnlyAStripRemainsThatOpensOnHoverAndClicksBesideItGoThrough) {
    const WindowInfo panel = waitForPanel();
    ASSERT_NE(panel.window, 0u);
    // Nothing of the notch is part of the window but the strip at its top (the
    // notch's half-pixel edges rounded out).
    ASSERT_TRUE(eventually([&] {
        const int width = boundingWidth(panel.window);
        return width >= 185 && width <= 186 && boundingHeight(panel.window) == 3;
    })) << boundingWidth(panel.window)
        << " × " << boundingHeight(panel.window);

    // Where the notch would be, below the strip, a click reaches the window below.
    xdotool({"mousemove", "756", "10", "click", "1"});
    EXPECT_EQ(nextClickBelow(), std::make_pair(756, 10));
    xdotool({"mousemove", "700", "2", "click", "1"});
    const std::optional<std::pair<int, int>> onStrip = tobrin::test::nextButtonPress(x, std::nullopt, 1s);
    EXPECT_FALSE(onStrip.has_value()) << "the strip takes the pointer";

    // Resting on the strip opens the card.
    xdotool({"mousemove", "756", "1"});
    EXPECT_TRUE(eventually([&] { return boundingWidth(panel.window) > 600; }, 5s))
        << boundingWidth(panel.window);
}

TEST_F(PanelOnXvfbTest, AChangedScreenMovesThePanel) {
    const std::string xrandr = onPath("xrandr");
    if (xrandr.empty())
        GTEST_SKIP() << "needs xrandr";
    const WindowInfo panel = waitForPanel();
    ASSERT_NE(panel.window, 0u);

    // Xvfb cannot grow its screen, but it can switch to a smaller mode.
    run(xrandr, {"--newmode", "1200x900", "60", "1200", "1200", "1200", "1200", "900", "900", "900", "900"});
    run(xrandr, {"--addmode", "screen", "1200x900"});
    run(xrandr, {"--output", "screen", "--mode", "1200x900", "--fb", "1200x900"});
    EXPECT_TRUE(eventually([&] {
        const std::optional<WindowInfo> moved = findPanelOnce();
        return moved && moved->x == (1200 - 800) / 2 && moved->y == 0;
    }));
}

} // namespace
