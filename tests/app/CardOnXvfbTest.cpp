// SPDX-License-Identifier: GPL-3.0-or-later
#include "ChildProcess.h"
#include "DbusDaemon.h"
#include "DesktopSession.h"
#include "Eventually.h"
#include "ProgramPath.h"
#include "TemporaryFolder.h"
#include "XvfbServer.h"

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>
#include <xcb/xcb.h>

// The real program with its open card on a private X server with a
// compositing manager, driven the way a user would with xdotool: hover to
// open, click through the tabs, press play/pause and see the player get it,
// move away to close; switch settings and see the files change.

namespace {

using namespace std::chrono_literals;
using tobrin::test::ChildProcess;
using tobrin::test::DbusDaemon;
using tobrin::test::desktopOptions;
using tobrin::test::eventually;
using tobrin::test::onPath;
using tobrin::test::TemporaryFolder;
using tobrin::test::XvfbServer;

// Where things are on a 1512-wide screen: the card hangs 640 wide from the
// middle of the top edge; with no panel the notch is 24 high, so the header
// is 30 high and its tab buttons (26 wide, 3 apart) start 18 in.
constexpr int cardLeft = (1512 - 640) / 2;
constexpr int headerMiddle = 15;
// The settings button ends the header on the right.
constexpr int tabButtonLeft(int index) {
    return index == 7 ? cardLeft + 640 - 18 - 26 : cardLeft + 18 + index * 29;
}
// Below the header, in the middle of the card: black only while it is open.
constexpr int insideCardX = 756;
constexpr int insideCardY = 150;
// The music card's play/pause button: the text column starts after the
// 120-point cover and its 14-point gap and is as wide as the home tab leaves
// it; the buttons sit at the bottom of its 124-point height.
constexpr int playPauseX = cardLeft + 20 + 120 + 14 + (600 - 176 - 16 - 1 - 16 - 120 - 14) / 2;
constexpr int playPauseY = 38 + (172 - 124) / 2 + 124 - 15;
// On the settings tab the switches sit in two columns under a row of
// 24-high page buttons, 28 apart.
constexpr int rightColumnX = cardLeft + 20 + 450;
constexpr int settingsRowY(int row) {
    return 38 + 24 + 12 + row * 28 + 9;
}

struct CardOnXvfbTest : ::testing::Test {
    XvfbServer xvfb;
    DbusDaemon bus;
    TemporaryFolder home;
    ChildProcess compositor;
    ChildProcess player;
    ChildProcess tobrin;
    xcb_connection_t* x = nullptr;
    xcb_window_t root = 0;
    std::string xdotoolPath;

    void SetUp() override {
        xdotoolPath = onPath("xdotool");
        const std::string xcompmgr = onPath("xcompmgr");
        if (onPath("Xvfb").empty() || xdotoolPath.empty() || xcompmgr.empty())
            GTEST_SKIP() << "needs Xvfb, xcompmgr and xdotool";
        ASSERT_TRUE(xvfb.start({.arguments = {"-wr"}}));
        ASSERT_TRUE(bus.start()) << bus.error();
        x = xcb_connect(xvfb.display().c_str(), nullptr);
        ASSERT_FALSE(xcb_connection_has_error(x));
        root = xcb_setup_roots_iterator(xcb_get_setup(x)).data->root;

        ChildProcess::Options quiet;
        quiet.input = ChildProcess::Input::Null;
        quiet.captureError = false;
        quiet.environment = {{"DISPLAY", xvfb.display()}};
        ASSERT_TRUE(compositor.start(xcompmgr, {}, quiet));

        ChildProcess::Options onBus;
        onBus.input = ChildProcess::Input::Null;
        onBus.captureError = false;
        onBus.environment = {{"DBUS_SESSION_BUS_ADDRESS", bus.address()}};
        ASSERT_TRUE(player.start(TOBRIN_FAKE_PLAYER,
                                 {"--no-commands", "--status", "Playing", "--title", "Harbour Lights",
                                  "--artist", "The Lantern Choir", "--length", "221"},
                                 onBus));
        ASSERT_TRUE(heard("ready "));

        ASSERT_TRUE(tobrin.start(TOBRIN_EXECUTABLE, {}, desktopOptions(xvfb.display(), home, bus.address())));
    }

    void TearDown() override {
        tobrin.stop();
        player.stop();
        compositor.stop();
        if (x)
            xcb_disconnect(x);
    }

    // Whether the player reports a line starting with this within the deadline.
    bool heard(const std::string& start) {
        const auto deadline = std::chrono::steady_clock::now() + 10s;
        while (std::chrono::steady_clock::now() < deadline) {
            const std::optional<std::string> line = player.readLine(500ms);
            if (line && line->rfind(start, 0) == 0)
                return true;
        }
        return false;
    }

    void xdotool(const std::vector<std::string>& arguments) {
        ChildProcess tool;
        ChildProcess::Options options;
        options.input = ChildProcess::Input::Null;
        options.environment = {{"DISPLAY", xvfb.display()}};
        ASSERT_TRUE(tool.start(xdotoolPath, arguments, options));
        const std::optional<int> status = tool.waitForExit(5s);
        ASSERT_TRUE(status && WIFEXITED(*status) && WEXITSTATUS(*status) == 0);
    }

    void click(int px, int py) {
        xdotool({"mousemove", std::to_string(px), std::to_string(py), "click", "1"});
    }

    // The screen's pixel as 0xRRGGBB, or -1.
    long pixelAt(int px, int py) {
        std::unique_ptr<xcb_get_image_reply_t, decltype(&std::free)> image(
            xcb_get_image_reply(
                x, xcb_get_image(x, XCB_IMAGE_FORMAT_Z_PIXMAP, root, px, py, 1, 1, 0xffffffff), nullptr),
            &std::free);
        if (!image || xcb_get_image_data_length(image.get()) < 4)
            return -1;
        const uint8_t* data = xcb_get_image_data(image.get());
        return (data[2] << 16) | (data[1] << 8) | data[0];
    }

    bool cardOpen() { return pixelAt(insideCardX, insideCardY) == 0; }

    std::string fileText(const std::string& name) {
        std::ifstream file(home.filePath(name));
        return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    }

    // The accent (amber) fills the selected tab's button; the others are nearly black.
    bool tabSelected(int index) {
        const long colour = pixelAt(tabButtonLeft(index) + 4, headerMiddle);
        return colour > 0 && (colour >> 16 & 0xff) > 200 && (colour >> 8 & 0xff) > 140 &&
               (colour & 0xff) < 140;
    }

    // Clicks a tab's button once; its tab shows even when the card was still springing open.
    bool selectTab(int index) {
        click(tabButtonLeft(index) + 13, headerMiddle);
        return eventually([&] { return tabSelected(index); }, 2s);
    }
};

TEST_F(CardOnXvfbTest, HoverOpensClickTabsPlayPauseAndMoveAwayCloses) {
    // The closed notch is up once its black shape covers the top centre.
    ASSERT_TRUE(eventually([&] { return pixelAt(756, 5) == 0; })) << "the notch never showed";
    ASSERT_FALSE(cardOpen());

    xdotool({"mousemove", "756", "8"});
    ASSERT_TRUE(eventually([&] { return cardOpen(); })) << "resting on the notch opens the card";
    EXPECT_TRUE(eventually([&] { return tabSelected(0); })) << "on the home tab";

    for (int index = 1; index < 7; ++index) {
        EXPECT_TRUE(selectTab(index)) << "tab " << index;
        EXPECT_TRUE(eventually([&] { return !tabSelected(index - 1); }, 5s)) << "tab " << index - 1;
    }
    ASSERT_TRUE(selectTab(0));

    click(playPauseX, playPauseY);
    EXPECT_TRUE(heard("call PlayPause")) << "the player got play/pause through the bridge";

    xdotool({"mousemove", "200", "700"});
    EXPECT_TRUE(eventually([&] { return !cardOpen(); })) << "moving away closes the card";
}

TEST_F(CardOnXvfbTest, TheSettingsTabWritesTheSettingsFileAndTheAutostartEntry) {
    ASSERT_TRUE(eventually([&] { return pixelAt(756, 5) == 0; })) << "the notch never showed";
    xdotool({"mousemove", "756", "8"});
    ASSERT_TRUE(eventually([&] { return cardOpen(); }));
    ASSERT_TRUE(selectTab(7)) << "the settings tab";

    // "Reopen on the last tab", on the right of the Notch page's first row.
    click(rightColumnX, settingsRowY(0));
    EXPECT_TRUE(eventually([&] {
        return fileText("config/tobrin/tobrin.conf").find("rememberTab=true") != std::string::npos;
    })) << fileText("config/tobrin/tobrin.conf");

    // "Start when I log in", on the left of the third row.
    const std::string entry = "config/autostart/" TOBRIN_BUNDLE_IDENTIFIER ".desktop";
    click(cardLeft + 60, settingsRowY(2));
    EXPECT_TRUE(eventually([&] { return fileText(entry).find("[Desktop Entry]") == 0; }));
    click(cardLeft + 60, settingsRowY(2));
    EXPECT_TRUE(eventually([&] { return access(home.filePath(entry).c_str(), F_OK) != 0; }));
}

} // namespace

namespace {

TEST_F(CardOnXvfbTest, AClickWhileTheCardSpringsOpenReachesItsButton) {
    ASSERT_TRUE(eventually([&] { return pixelAt(756, 5) == 0; })) << "the notch never showed";
    // The click comes as soon as the card has grown most of the way, long
    // before the spring settles (that takes about a second).
    xdotool({"mousemove", "756", "8"});
    ASSERT_TRUE(eventually([&] { return cardOpen(); })) << "the card never opened";
    click(tabButtonLeft(3) + 13, headerMiddle);
    EXPECT_TRUE(eventually([&] { return tabSelected(3); }, 3s)) << "the click during the opening was lost";
}

} // namespace
