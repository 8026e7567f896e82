// SPDX-License-Identifier: GPL-3.0-or-later
#include "ChildProcess.h"
#include "DbusDaemon.h"
#include "DesktopSession.h"
#include "ProgramPath.h"
#include "TemporaryFolder.h"
#include "XcbEvents.h"
#include "XvfbServer.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xcb/shape.h>
#include <xcb/xcb.h>

// The real program under real window managers, each on its own private X
// server and session bus, above a maximised ordinary window that records the
// clicks reaching it: where the notch lands, that it stays above that window
// and the desktop's panel, which clicks it lets through, that it is on the
// second desktop too and never in the taskbar.
//
// Window managers that CI does not install (KWin, Mutter) run only when
// TOBRIN_TEST_ALL_WMS is set (scripts/test-window-managers.sh); any whose
// programs are missing is skipped.

namespace {

using namespace std::chrono_literals;
using tobrin::test::ChildProcess;
using tobrin::test::DbusDaemon;
using tobrin::test::onPath;
using tobrin::test::TemporaryFolder;
using tobrin::test::XvfbServer;

using tobrin::test::XcbReply;

constexpr int screenWidth = 1512;
constexpr int screenHeight = 982;
constexpr int centreX = screenWidth / 2;

// Window managers take their time on a slow, shared machine.
template <typename Condition> bool eventually(Condition condition, std::chrono::seconds limit = 20s) {
    return tobrin::test::eventually(condition, limit);
}

enum class Placement { belowPanel, topEdge };
enum class Availability { ci, developer };

// One desktop to try: the programs that make it up, in start order, and
// where the notch should hang on it.
struct Desktop {
    const char* name;
    Availability availability;
    // Each command is a program on PATH and its arguments; "{home}" is the
    // test's home folder.
    std::vector<std::vector<std::string>> commands;
    Placement placement = Placement::belowPanel;
    // The lower edge of the top panel, 0 without one.
    int panelBottom = 0;
    // How to reach the second desktop: the EWMH request, or i3's own command.
    bool i3Workspaces = false;
    // Files to write into the home folder before anything starts.
    std::vector<std::pair<std::string, std::string>> files;
};

void PrintTo(const Desktop& desktop, std::ostream* out) {
    *out << desktop.name;
}

const char* const i3Config = R"(# i3 config file (v4)
font pango:monospace 8
bar {
    status_command echo tobrin
    position top
    colors {
        background #336699
    }
}
)";

const char* const kwinConfig = R"([Desktops]
Number=2
Rows=1

[Compositing]
Backend=XRender
)";

Desktop desktop(const char* name, Availability availability, std::vector<std::vector<std::string>> commands) {
    Desktop result;
    result.name = name;
    result.availability = availability;
    result.commands = std::move(commands);
    return result;
}

std::vector<Desktop> desktops() {
    Desktop xfce = desktop("Xfwm4CompositorAndXfcePanel", Availability::ci,
                           {{"xfconfd"}, {"xfwm4", "--compositor=on"}, {"xfce4-panel"}});
    xfce.panelBottom = 27;
    Desktop xfceTopEdge = xfce;
    xfceTopEdge.name = "Xfwm4CompositorAndXfcePanelTopEdge";
    xfceTopEdge.placement = Placement::topEdge;

    Desktop i3 = desktop("I3WithI3bar", Availability::ci, {{"i3", "-c", "{home}/i3.conf"}});
    i3.panelBottom = 20;
    i3.i3Workspaces = true;
    i3.files = {{"i3.conf", i3Config}};
    Desktop i3TopEdge = i3;
    i3TopEdge.name = "I3WithI3barTopEdge";
    i3TopEdge.placement = Placement::topEdge;

    Desktop kwin = desktop("KWin", Availability::developer, {{"kwin_x11"}});
    kwin.files = {{"config/kwinrc", kwinConfig}};

    return {
        desktop("Openbox", Availability::ci, {{"openbox", "--sm-disable"}}),
        desktop("OpenboxWithPicom", Availability::ci,
                {{"openbox", "--sm-disable"},
                 {"picom", "--config", "/dev/null", "--backend", "xrender", "--shadow"}}),
        xfce,
        xfceTopEdge,
        i3,
        i3TopEdge,
        kwin,
        desktop("Mutter", Availability::developer, {{"mutter", "--x11", "--sm-disable"}}),
    };
}

struct Rgb {
    int red = 0;
    int green = 0;
    int blue = 0;
    bool isBlack() const { return red < 16 && green < 16 && blue < 16; }
    bool isWhite() const { return red > 240 && green > 240 && blue > 240; }
};

class WindowManagerTest : public ::testing::TestWithParam<Desktop> {
protected:
    XvfbServer xvfb;
    DbusDaemon bus;
    TemporaryFolder home;
    std::vector<std::unique_ptr<ChildProcess>> desktopProcesses;
    ChildProcess tobrin;
    ChildProcess probe;
    xcb_connection_t* x = nullptr;
    xcb_window_t root = 0;
    xcb_window_t below = 0;
    xcb_window_t panel = 0;

    void SetUp() override {
        const Desktop& desktop = GetParam();
        if (desktop.availability == Availability::developer && !std::getenv("TOBRIN_TEST_ALL_WMS"))
            GTEST_SKIP() << "set TOBRIN_TEST_ALL_WMS to try " << desktop.name;
        for (const char* tool : {"Xvfb", "xdotool", "dbus-daemon"}) {
            if (onPath(tool).empty())
                GTEST_SKIP() << "needs " << tool;
        }
        for (const std::vector<std::string>& command : desktop.commands) {
            if (program(command.front()).empty())
                GTEST_SKIP() << "needs " << command.front();
        }

        ASSERT_TRUE(xvfb.start());
        ASSERT_TRUE(bus.start()) << bus.error();
        mkdir(home.filePath("config").c_str(), 0700);
        mkdir(home.filePath("run").c_str(), 0700);
        for (const auto& [name, contents] : desktop.files)
            ASSERT_TRUE(home.writeFile(name, contents));
        if (desktop.placement == Placement::topEdge) {
            mkdir(home.filePath("config/tobrin").c_str(), 0700);
            ASSERT_TRUE(home.writeFile("config/tobrin/tobrin.conf", "[General]\nnotchPlacement=topEdge\n"));
        }
        markReturningUser(home);

        x = xcb_connect(xvfb.display().c_str(), nullptr);
        ASSERT_FALSE(xcb_connection_has_error(x));
        root = xcb_setup_roots_iterator(xcb_get_setup(x)).data->root;

        for (const std::vector<std::string>& command : desktop.commands)
            ASSERT_NO_FATAL_FAILURE(startDesktopProcess(command));
        ASSERT_TRUE(eventually([&] { return windowProperty(root, "_NET_SUPPORTING_WM_CHECK") != 0; }))
            << "the window manager never came up";
        if (desktop.panelBottom > 0) {
            ASSERT_TRUE(eventually([&] { return topStrut() == desktop.panelBottom; }))
                << "the panel never reserved its strip: " << topStrut();
        }

        ASSERT_NO_FATAL_FAILURE(mapMaximisedWindow());
        if (startsTobrin()) {
            ASSERT_NO_FATAL_FAILURE(startTobrin());
        }
    }

    virtual bool startsTobrin() const { return true; }

    void TearDown() override {
        tobrin.stop();
        probe.stop();
        for (auto it = desktopProcesses.rbegin(); it != desktopProcesses.rend(); ++it)
            (*it)->stop();
        if (x)
            xcb_disconnect(x);
        if (HasFailure())
            printLogs();
    }

    // Programs outside PATH that desktops start on their own through D-Bus.
    static std::string program(const std::string& name) {
        if (name == "xfconfd") {
            for (const char* path :
                 {"/usr/lib/x86_64-linux-gnu/xfce4/xfconf/xfconfd",
                  "/usr/lib/aarch64-linux-gnu/xfce4/xfconf/xfconfd", "/usr/lib/xfce4/xfconf/xfconfd"}) {
                if (access(path, X_OK) == 0)
                    return path;
            }
            return {};
        }
        return onPath(name);
    }

    std::vector<std::pair<std::string, std::optional<std::string>>> environment() const {
        return {
            {"DISPLAY", xvfb.display()},
            {"DBUS_SESSION_BUS_ADDRESS", bus.address()},
            {"HOME", home.path()},
            {"XDG_CONFIG_HOME", home.filePath("config")},
            {"XDG_RUNTIME_DIR", home.filePath("run")},
            {"WAYLAND_DISPLAY", std::nullopt},
            {"XDG_SESSION_TYPE", "x11"},
            {"QT_QPA_PLATFORM", "xcb"},
            {"LIBGL_ALWAYS_SOFTWARE", "1"},
        };
    }

    void startDesktopProcess(std::vector<std::string> command) {
        for (std::string& argument : command) {
            if (const std::size_t at = argument.find("{home}"); at != std::string::npos)
                argument.replace(at, 6, home.path());
        }
        // Their chatter goes to a log beside them, shown when the test fails:
        // an unread pipe would stall a talkative window manager.
        const std::string log =
            home.filePath(std::to_string(desktopProcesses.size()) + "-" + command.front() + ".log");
        std::vector<std::string> arguments{"-c", "exec \"$0\" \"$@\" >>'" + log + "' 2>&1",
                                           program(command.front())};
        arguments.insert(arguments.end(), command.begin() + 1, command.end());
        ChildProcess::Options options;
        options.input = ChildProcess::Input::Null;
        options.captureError = false;
        options.environment = environment();
        auto process = std::make_unique<ChildProcess>();
        ASSERT_TRUE(process->start("/bin/sh", arguments, options)) << command.front();
        desktopProcesses.push_back(std::move(process));
    }

    void startTobrin() {
        ChildProcess::Options options;
        options.input = ChildProcess::Input::Null;
        options.captureError = false;
        options.environment = environment();
        ASSERT_TRUE(tobrin.start(
            "/bin/sh", {"-c", "exec \"$0\" >>'" + home.filePath("tobrin.log") + "' 2>&1", TOBRIN_EXECUTABLE},
            options));
        ASSERT_TRUE(eventually([&] { return (panel = findPanel()) != 0; })) << "the panel never mapped";
    }

    void printLogs() {
        const std::string command = "tail -n 20 " + home.path() + "/*.log 1>&2";
        if (std::system(command.c_str()) != 0)
            std::fprintf(stderr, "no logs\n");
    }

    // X helpers ---------------------------------------------------------------

    xcb_atom_t atom(const char* name) {
        XcbReply<xcb_intern_atom_reply_t> reply(
            xcb_intern_atom_reply(x, xcb_intern_atom(x, 0, static_cast<uint16_t>(std::strlen(name)), name),
                                  nullptr),
            &std::free);
        return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    }

    std::vector<std::uint32_t> cardinals(xcb_window_t window, const char* name,
                                         xcb_atom_t type = XCB_ATOM_ANY) {
        XcbReply<xcb_get_property_reply_t> reply(
            xcb_get_property_reply(x, xcb_get_property(x, 0, window, atom(name), type, 0, 1024), nullptr),
            &std::free);
        if (!reply || reply->format != 32)
            return {};
        const auto* values = static_cast<const std::uint32_t*>(xcb_get_property_value(reply.get()));
        return {values, values + xcb_get_property_value_length(reply.get()) / 4};
    }

    std::uint32_t windowProperty(xcb_window_t window, const char* name) {
        const std::vector<std::uint32_t> values = cardinals(window, name);
        return values.empty() ? 0 : values.front();
    }

    std::string text(xcb_window_t window, xcb_atom_t property) {
        XcbReply<xcb_get_property_reply_t> reply(
            xcb_get_property_reply(x, xcb_get_property(x, 0, window, property, XCB_ATOM_ANY, 0, 256),
                                   nullptr),
            &std::free);
        if (!reply)
            return {};
        return std::string(static_cast<const char*>(xcb_get_property_value(reply.get())),
                           xcb_get_property_value_length(reply.get()));
    }

    std::vector<xcb_window_t> children(xcb_window_t window) {
        XcbReply<xcb_query_tree_reply_t> tree(xcb_query_tree_reply(x, xcb_query_tree(x, window), nullptr),
                                              &std::free);
        if (!tree)
            return {};
        const xcb_window_t* list = xcb_query_tree_children(tree.get());
        return {list, list + xcb_query_tree_children_length(tree.get())};
    }

    xcb_window_t parentOf(xcb_window_t window) {
        XcbReply<xcb_query_tree_reply_t> tree(xcb_query_tree_reply(x, xcb_query_tree(x, window), nullptr),
                                              &std::free);
        return tree ? tree->parent : 0;
    }

    // The window among the root's children that holds `window`.
    xcb_window_t topLevelOf(xcb_window_t window) {
        for (int depth = 0; depth < 8 && window; ++depth) {
            const xcb_window_t parent = parentOf(window);
            if (parent == root)
                return window;
            window = parent;
        }
        return 0;
    }

    bool isViewable(xcb_window_t window) {
        XcbReply<xcb_get_window_attributes_reply_t> attributes(
            xcb_get_window_attributes_reply(x, xcb_get_window_attributes(x, window), nullptr), &std::free);
        return attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
    }

    struct Box {
        int x = 0;
        int y = 0;
        int width = 0;
        int height = 0;
    };

    // In root coordinates, whatever frames hold the window.
    Box rootGeometry(xcb_window_t window) {
        XcbReply<xcb_get_geometry_reply_t> geometry(
            xcb_get_geometry_reply(x, xcb_get_geometry(x, window), nullptr), &std::free);
        XcbReply<xcb_translate_coordinates_reply_t> origin(
            xcb_translate_coordinates_reply(x, xcb_translate_coordinates(x, window, root, 0, 0), nullptr),
            &std::free);
        if (!geometry || !origin)
            return {};
        return {origin->dst_x, origin->dst_y, geometry->width, geometry->height};
    }

    // The deepest top strut of any viewable dock, at most two levels down.
    int topStrut() {
        int deepest = 0;
        for (xcb_window_t top : children(root)) {
            if (!isViewable(top))
                continue;
            std::vector<xcb_window_t> candidates = children(top);
            candidates.push_back(top);
            for (xcb_window_t window : candidates) {
                const std::vector<std::uint32_t> strut = cardinals(window, "_NET_WM_STRUT_PARTIAL");
                if (strut.size() >= 3)
                    deepest = std::max(deepest, int(strut[2]));
            }
        }
        return deepest;
    }

    // The panel, wherever it is: a window manager may have put it in a frame.
    xcb_window_t findPanel() {
        std::vector<xcb_window_t> level = children(root);
        for (int depth = 0; depth < 3 && !level.empty(); ++depth) {
            std::vector<xcb_window_t> next;
            for (xcb_window_t window : level) {
                if (!isViewable(window))
                    continue;
                const Box box = rootGeometry(window);
                if (text(window, XCB_ATOM_WM_NAME) == "Tobrin" && box.width == 800 && box.height == 340)
                    return window;
                const std::vector<xcb_window_t> inner = children(window);
                next.insert(next.end(), inner.begin(), inner.end());
            }
            level = std::move(next);
        }
        return 0;
    }

    void sendToRoot(xcb_window_t window, const char* type, std::vector<std::uint32_t> data) {
        xcb_client_message_event_t message{};
        message.response_type = XCB_CLIENT_MESSAGE;
        message.format = 32;
        message.window = window;
        message.type = atom(type);
        for (std::size_t i = 0; i < data.size() && i < 5; ++i)
            message.data.data32[i] = data[i];
        xcb_send_event(x, 0, root, XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                       reinterpret_cast<const char*>(&message));
        xcb_flush(x);
    }

    // The server's time now, which Mutter and KWin want in requests: a
    // property change on our own window reports it.
    xcb_timestamp_t serverTime() {
        const xcb_atom_t property = atom("TOBRIN_TEST_TIME");
        xcb_change_property(x, XCB_PROP_MODE_APPEND, below, property, XCB_ATOM_STRING, 8, 0, nullptr);
        xcb_flush(x);
        xcb_timestamp_t time = XCB_CURRENT_TIME;
        eventually(
            [&] {
                while (xcb_generic_event_t* event = xcb_poll_for_event(x)) {
                    if ((event->response_type & 0x7f) == XCB_PROPERTY_NOTIFY) {
                        auto* notify = reinterpret_cast<xcb_property_notify_event_t*>(event);
                        if (notify->window == below && notify->atom == property)
                            time = notify->time;
                    }
                    std::free(event);
                }
                return time != XCB_CURRENT_TIME;
            },
            5s);
        return time;
    }

    // An ordinary application window, maximised, white, that records the
    // clicks reaching it.
    void mapMaximisedWindow() {
        below = xcb_generate_id(x);
        const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(x)).data;
        const std::uint32_t values[] = {screen->white_pixel,
                                        XCB_EVENT_MASK_BUTTON_PRESS | XCB_EVENT_MASK_PROPERTY_CHANGE};
        xcb_create_window(x, XCB_COPY_FROM_PARENT, below, root, 100, 100, 600, 400, 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT,
                          XCB_CW_BACK_PIXEL | XCB_CW_EVENT_MASK, values);
        const std::string name = "Below";
        xcb_change_property(x, XCB_PROP_MODE_REPLACE, below, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8,
                            static_cast<uint32_t>(name.size()), name.data());
        const std::string wmClass = std::string("below") + '\0' + "Below" + '\0';
        xcb_change_property(x, XCB_PROP_MODE_REPLACE, below, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 8,
                            static_cast<uint32_t>(wmClass.size()), wmClass.data());
        const xcb_atom_t maximised[] = {atom("_NET_WM_STATE_MAXIMIZED_VERT"),
                                        atom("_NET_WM_STATE_MAXIMIZED_HORZ")};
        xcb_change_property(x, XCB_PROP_MODE_REPLACE, below, atom("_NET_WM_STATE"), XCB_ATOM_ATOM, 32, 2,
                            maximised);
        // A window manager that has announced itself may still be setting up and
        // drop the first request; asking again is harmless.
        ASSERT_TRUE(eventually(
            [&] {
                xcb_map_window(x, below);
                xcb_flush(x);
                return eventually([&] { return isViewable(below); }, 2s);
            },
            30s));
        // Some window managers only maximise on request once the window is theirs.
        sendToRoot(below, "_NET_WM_STATE", {1, maximised[0], maximised[1], 1});
        ASSERT_TRUE(eventually([&] { return rootGeometry(below).width >= screenWidth - 40; }))
            << "never maximised: " << rootGeometry(below).width;
    }

    // Screenshots -------------------------------------------------------------

    struct Shot {
        int width = 0;
        int height = 0;
        std::vector<std::uint8_t> pixels;
        Rgb at(int px, int py) const {
            const std::size_t i = (std::size_t(py) * width + px) * 4;
            if (px < 0 || py < 0 || px >= width || py >= height || i + 2 >= pixels.size())
                return {-1, -1, -1};
            return {pixels[i + 2], pixels[i + 1], pixels[i]};
        }
    };

    // What the screen shows, composited: the root window's contents.
    Shot screenshot() {
        Shot shot;
        XcbReply<xcb_get_image_reply_t> image(
            xcb_get_image_reply(
                x, xcb_get_image(x, XCB_IMAGE_FORMAT_Z_PIXMAP, root, 0, 0, screenWidth, screenHeight, ~0u),
                nullptr),
            &std::free);
        if (!image || image->depth < 24)
            return shot;
        shot.width = screenWidth;
        shot.height = screenHeight;
        const std::uint8_t* data = xcb_get_image_data(image.get());
        shot.pixels.assign(data, data + xcb_get_image_data_length(image.get()));
        return shot;
    }

    // The black run through row y around the screen's centre, as [left, right).
    static std::pair<int, int> blackRun(const Shot& shot, int y) {
        if (!shot.at(centreX, y).isBlack())
            return {0, 0};
        int left = centreX;
        while (left > 0 && shot.at(left - 1, y).isBlack())
            --left;
        int right = centreX;
        while (right < shot.width && shot.at(right, y).isBlack())
            ++right;
        return {left, right};
    }

    int notchTop() const {
        return GetParam().placement == Placement::belowPanel ? GetParam().panelBottom : 0;
    }

    // The bare notch: 185 wide and 24 tall below a panel, as tall as the panel
    // over it, centred, anti-aliased corners aside.
    ::testing::AssertionResult notchIsShown() {
        const Shot shot = screenshot();
        const int top = notchTop();
        const int height =
            GetParam().placement == Placement::topEdge ? std::max(GetParam().panelBottom, 24) : 24;
        const auto [left, right] = blackRun(shot, top + height / 2);
        if (right - left < 183 || right - left > 187 || std::abs((left + right) / 2 - centreX) > 1)
            return ::testing::AssertionFailure() << "black run " << left << " … " << right;
        if (top > 0 && shot.at(centreX, top - 2).isBlack())
            return ::testing::AssertionFailure() << "black above the notch's top " << top;
        if (shot.at(centreX, top + height + 2).isBlack())
            return ::testing::AssertionFailure() << "black below the notch's bottom " << top + height;
        // The panel's clear rectangle leaves no trace: no shadow, no frame.
        for (const auto& [px, py] : std::vector<std::pair<int, int>>{
                 {400, 200}, {1100, 300}, {centreX, top + 120}, {centreX, 345 + top}, {358, 120}}) {
            if (!shot.at(px, py).isWhite())
                return ::testing::AssertionFailure() << "not the window below at " << px << "," << py;
        }
        return ::testing::AssertionSuccess();
    }

    // Clicks ------------------------------------------------------------------

    void xdotool(const std::vector<std::string>& arguments) {
        ChildProcess tool;
        ChildProcess::Options options;
        options.input = ChildProcess::Input::Null;
        options.environment = {{"DISPLAY", xvfb.display()}};
        ASSERT_TRUE(tool.start(onPath("xdotool"), arguments, options));
        const std::optional<int> status = tool.waitForExit(10s);
        ASSERT_TRUE(status && WIFEXITED(*status) && WEXITSTATUS(*status) == 0);
    }

    void dropPendingEvents() {
        while (xcb_generic_event_t* event = xcb_poll_for_event(x))
            std::free(event);
    }

    std::optional<std::pair<int, int>> nextClickBelow() {
        return tobrin::test::nextButtonPress(x, below, 10s);
    }

    // How far down the panel takes pointer events: the closed notch's hit
    // area, or the open card's; -1 when that cannot be read.
    int inputBottom() {
        XcbReply<xcb_shape_get_rectangles_reply_t> reply(
            xcb_shape_get_rectangles_reply(x, xcb_shape_get_rectangles(x, panel, XCB_SHAPE_SK_INPUT),
                                           nullptr),
            &std::free);
        if (!reply)
            return -1;
        int bottom = 0;
        const xcb_rectangle_t* rectangles = xcb_shape_get_rectangles_rectangles(reply.get());
        for (int i = 0; i < xcb_shape_get_rectangles_rectangles_length(reply.get()); ++i)
            bottom = std::max(bottom, rectangles[i].y + rectangles[i].height);
        return bottom;
    }

    void clickReachesBelow(int px, int py) {
        xdotool({"mousemove", std::to_string(px), std::to_string(py), "click", "1"});
        EXPECT_EQ(nextClickBelow(), std::make_pair(px, py))
            << "a click outside the notch at " << px << "," << py;
    }

    bool panelIsAbove(xcb_window_t topLevel) {
        const std::vector<xcb_window_t> stack = children(root);
        const auto panelAt = std::find(stack.begin(), stack.end(), topLevelOf(panel));
        const auto otherAt = std::find(stack.begin(), stack.end(), topLevel);
        return panelAt != stack.end() && otherAt != stack.end() && panelAt > otherAt;
    }
};

TEST_P(WindowManagerTest, NotchHangsAboveEverythingPassesClicksAndIsOnEveryDesktop) {
    const int top = notchTop();

    // Where the notch hangs: the panel window itself, then what the screen shows.
    const Box box = rootGeometry(panel);
    EXPECT_EQ(box.x, (screenWidth - 800) / 2);
    EXPECT_EQ(box.y, top);
    EXPECT_TRUE(eventually([&] { return notchIsShown(); }, 20s)) << notchIsShown().message();

    // Clicks outside the shape reach the window below, inside the panel's
    // rectangle and out of it.
    dropPendingEvents();
    clickReachesBelow(400, 200);
    clickReachesBelow(1100, 150);
    clickReachesBelow(centreX, top + 24 + 40);
    clickReachesBelow(centreX - 150, top + 60);
    clickReachesBelow(300, 600);

    // A click on the shape stays with the notch. Clicks arrive in order: had
    // it gone through, it would come before the next one.
    xdotool({"mousemove", std::to_string(centreX), std::to_string(top + 10)});
    ASSERT_TRUE(eventually([&] { return inputBottom() > 200; })) << "the card never opened under the pointer";
    xdotool({"click", "1"});
    xdotool({"mousemove", std::to_string(centreX), std::to_string(top + 300)});
    ASSERT_TRUE(eventually([&] { return inputBottom() > 0 && inputBottom() < 100; }))
        << "the card never closed when the pointer left";
    clickReachesBelow(centreX, top + 300);

    // The window below is activated and raised over the notch by its window
    // manager; the notch comes back on top without taking the focus.
    const xcb_window_t belowTop = topLevelOf(below);
    sendToRoot(below, "_NET_ACTIVE_WINDOW", {2, serverTime(), 0});
    EXPECT_TRUE(eventually([&] { return panelIsAbove(belowTop); })) << "the notch stayed covered";
    // Anyone may restack a top-level window that is override-redirect, as
    // i3's frames are; elsewhere the window manager decides on the request.
    const std::uint32_t raise[] = {XCB_STACK_MODE_ABOVE};
    xcb_configure_window(x, belowTop, XCB_CONFIG_WINDOW_STACK_MODE, raise);
    xcb_flush(x);
    EXPECT_TRUE(eventually([&] { return panelIsAbove(belowTop); }))
        << "the notch stayed covered after a raise";
    EXPECT_TRUE(eventually([&] { return notchIsShown(); }, 10s)) << notchIsShown().message();
    XcbReply<xcb_get_input_focus_reply_t> focus(xcb_get_input_focus_reply(x, xcb_get_input_focus(x), nullptr),
                                                &std::free);
    ASSERT_TRUE(focus);
    EXPECT_NE(focus->focus, panel) << "the notch took the focus";

    // Never in the taskbar: the panel is nobody's client, or a client that
    // asks to be skipped.
    const std::vector<std::uint32_t> clients = cardinals(root, "_NET_CLIENT_LIST");
    for (std::uint32_t client : clients) {
        if (text(client, XCB_ATOM_WM_CLASS).find("obrin") == std::string::npos)
            continue;
        const std::vector<std::uint32_t> states = cardinals(client, "_NET_WM_STATE");
        EXPECT_NE(std::find(states.begin(), states.end(), atom("_NET_WM_STATE_SKIP_TASKBAR")), states.end())
            << "a Tobrin window in the taskbar: " << client;
    }

    // The second desktop, with a window of its own under the notch.
    if (GetParam().i3Workspaces) {
        ChildProcess i3msg;
        ChildProcess::Options options;
        options.input = ChildProcess::Input::Null;
        options.environment = environment();
        ASSERT_TRUE(i3msg.start(onPath("i3-msg"), {"workspace", "2"}, options));
        ASSERT_TRUE(i3msg.waitForExit(10s));
    } else {
        if (windowProperty(root, "_NET_NUMBER_OF_DESKTOPS") < 2)
            sendToRoot(root, "_NET_NUMBER_OF_DESKTOPS", {2});
        ASSERT_TRUE(eventually([&] { return windowProperty(root, "_NET_NUMBER_OF_DESKTOPS") >= 2; }));
        sendToRoot(root, "_NET_CURRENT_DESKTOP", {1, serverTime()});
        ASSERT_TRUE(eventually([&] { return windowProperty(root, "_NET_CURRENT_DESKTOP") == 1; }))
            << "the window manager never switched desktops";
    }
    // Compositing window managers (KWin, Mutter) keep the first desktop's
    // windows mapped, so what shows is judged on a new window there.
    const xcb_window_t first = below;
    ASSERT_NO_FATAL_FAILURE(mapMaximisedWindow());
    EXPECT_TRUE(eventually([&] {
        return windowProperty(below, "_NET_WM_DESKTOP") != windowProperty(first, "_NET_WM_DESKTOP");
    })) << "the new window is not on another desktop";
    // A window opened after the notch gets a frame made after it, on top.
    EXPECT_TRUE(eventually([&] { return panelIsAbove(topLevelOf(below)); }))
        << "a new window covers the notch";
    EXPECT_TRUE(eventually([&] { return notchIsShown(); }, 20s))
        << "second desktop: " << notchIsShown().message();
    dropPendingEvents();
    clickReachesBelow(400, 200);
    EXPECT_TRUE(isViewable(panel));
}

// The panel with a text field instead of the notch's views, which hold none yet.
class PanelFocusTest : public WindowManagerTest {
protected:
    bool startsTobrin() const override { return false; }

    void startProbe() {
        ChildProcess::Options options;
        options.captureError = false;
        options.environment = environment();
        ASSERT_TRUE(probe.start(PANEL_PROBE_EXECUTABLE, {}, options));
        ASSERT_EQ(probe.readLine(20s), "ready");
        ASSERT_TRUE(eventually([&] { return (panel = findPanel()) != 0; })) << "the panel never mapped";
    }

    xcb_window_t focusedWindow() {
        XcbReply<xcb_get_input_focus_reply_t> focus(
            xcb_get_input_focus_reply(x, xcb_get_input_focus(x), nullptr), &std::free);
        return focus ? focus->focus : 0;
    }

    // The line the probe writes once it has done what was asked, skipping others.
    bool probeSays(const std::string& expected) {
        while (const std::optional<std::string> line = probe.readLine(10s)) {
            if (*line == expected)
                return true;
        }
        return false;
    }
};

TEST_P(PanelFocusTest, ATextFieldTakesTheKeyboardWhenClickedAndGivesItBack) {
    ASSERT_NO_FATAL_FAILURE(startProbe());
    // Window managers focus a new window on their own; asking again would
    // race with the click below, as KWin may carry the request out late.
    const auto belowHasFocus = [&] {
        return windowProperty(root, "_NET_ACTIVE_WINDOW") == below && focusedWindow() == below;
    };
    if (!eventually(belowHasFocus, 5s))
        sendToRoot(below, "_NET_ACTIVE_WINDOW", {2, serverTime(), 0});
    ASSERT_TRUE(eventually(belowHasFocus)) << "the window below never had the focus";

    // The field sits at 300 … 500 across the panel, 4 … 28 down.
    xdotool({"mousemove", "756", "16", "click", "1"});
    ASSERT_TRUE(eventually([&] { return focusedWindow() == panel; })) << "the click gave the panel no focus";
    xdotool({"type", "--delay", "40", "hi"});
    EXPECT_TRUE(probeSays("text hi")) << "the typing never reached the field; focus " << focusedWindow()
                                      << " panel " << panel << " below " << below;

    ASSERT_TRUE(probe.writeLine("release"));
    ASSERT_TRUE(probeSays("released"));
    EXPECT_TRUE(eventually([&] { return focusedWindow() == below; })) << "the focus never came back";
}

INSTANTIATE_TEST_SUITE_P(, PanelFocusTest, ::testing::ValuesIn(desktops()),
                         [](const ::testing::TestParamInfo<Desktop>& info) {
                             return std::string(info.param.name);
                         });

INSTANTIATE_TEST_SUITE_P(, WindowManagerTest, ::testing::ValuesIn(desktops()),
                         [](const ::testing::TestParamInfo<Desktop>& info) {
                             return std::string(info.param.name);
                         });

} // namespace
