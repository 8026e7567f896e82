// SPDX-License-Identifier: GPL-3.0-or-later
#include "ChildProcess.h"
#include "DbusDaemon.h"
#include "DesktopSession.h"
#include "TemporaryFolder.h"
#include "XcbEvents.h"
#include "XvfbServer.h"

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QVariantMap>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xcb/shape.h>
#include <xcb/xcb.h>

// The real program on a private bus and a private X server, driven the way a
// key binding or a script drives it: by its own command line.

namespace {

using namespace std::chrono_literals;
using tobrin::test::ChildProcess;
using tobrin::test::DbusDaemon;
using tobrin::test::desktopOptions;
using tobrin::test::TemporaryFolder;
using tobrin::test::XvfbServer;

using tobrin::test::XcbReply;

// The running copy owns this name on the session bus; every direct call and property read goes to
// it.
const QString busName = QStringLiteral(TOBRIN_BUNDLE_IDENTIFIER);
const QString interfaceName = QStringLiteral("com.tobrin.notch.Control");

// Asks the shell with command -v; a zero exit status means the program was found on PATH.
bool onPath(const char* program) {
    return std::system((std::string("command -v ") + program + " >/dev/null 2>&1").c_str()) == 0;
}

using tobrin::test::eventually;

using Outcome = ChildProcess::Finished;

// Runs the command line to its end with the given session bus.
Outcome runTobrin(const std::vector<std::string>& arguments, const std::optional<std::string>& bus) {
    ChildProcess::Options options;
    options.input = ChildProcess::Input::Null;
    // DISPLAY and QT_QPA_PLATFORM are removed so the command line cannot reach a display. Without
    // a bus, a socket path is given so the command finds no running copy.
    options.environment = {{"DBUS_SESSION_BUS_ADDRESS", bus.value_or("unix:path=/nonexistent")},
                           {"DISPLAY", std::nullopt},
                           {"QT_QPA_PLATFORM", std::nullopt}};
    return ChildProcess::run(TOBRIN_EXECUTABLE, arguments, options);
}

// Resident memory of a process in kilobytes.
long residentKilobytes(pid_t pid) {
    // Finds the VmRSS line in /proc/<pid>/status and parses the number after its six-character
    // prefix. The number is in kilobytes. Returns −1 if the line is absent.
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmRSS:", 0) == 0)
            return std::strtol(line.c_str() + 6, nullptr, 10);
    }
    return -1;
}

class ControlTest : public ::testing::Test {
protected:
    // Tools are checked before anything starts. The bus and X server come up first, and the user's
    // window takes the focus before the program runs, so later focus checks have a window to
    // return to.
    void SetUp() override {
        if (!onPath("Xvfb") || !onPath("xdotool"))
            GTEST_SKIP() << "needs Xvfb and xdotool";
        ASSERT_TRUE(daemon.start()) << daemon.error();
        ASSERT_TRUE(xvfb.start());
        x = xcb_connect(xvfb.display().c_str(), nullptr);
        ASSERT_FALSE(xcb_connection_has_error(x));
        root = xcb_setup_roots_iterator(xcb_get_setup(x)).data->root;

        // The user's window, which has the keyboard focus before the card takes it.
        userWindow = xcb_generate_id(x);
        // A plain 1512×982 input-output window at the origin stands for the user's application.
        xcb_create_window(x, XCB_COPY_FROM_PARENT, userWindow, root, 0, 0, 1512, 982, 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT, 0, nullptr);
        xcb_map_window(x, userWindow);
        xcb_flush(x);
        // Setting focus is retried inside eventually: the window may not be viewable yet when the
        // first request arrives, and focus on an unviewable window does not take.
        ASSERT_TRUE(eventually([&] {
            xcb_set_input_focus(x, XCB_INPUT_FOCUS_POINTER_ROOT, userWindow, XCB_CURRENT_TIME);
            return focus() == userWindow;
        }));

        ASSERT_TRUE(
            tobrin.start(TOBRIN_EXECUTABLE, {}, desktopOptions(xvfb.display(), home, daemon.address())));

        // The connection is named so TearDown can release it by that same name.
        bus = std::make_unique<QDBusConnection>(QDBusConnection::connectToBus(
            QString::fromStdString(daemon.address()), QStringLiteral("control-test")));
        ASSERT_TRUE(bus->isConnected());
        // An empty GetAll result means no answer yet, so the interface is up once any property
        // comes back.
        ASSERT_TRUE(eventually([&] { return !status().isEmpty(); })) << "the interface never appeared";
        // Waits until the shaped panel shows the width every test here treats as the closed notch.
        ASSERT_TRUE(eventually([&] { return boundingWidth() == 185; })) << boundingWidth();
    }

    // The program stops before the fake player. The QDBusConnection object is destroyed before its
    // named connection is released.
    void TearDown() override {
        tobrin.stop();
        player.stop();
        bus.reset();
        QDBusConnection::disconnectFromBus(QStringLiteral("control-test"));
        if (x)
            xcb_disconnect(x);
    }

    // Every command-line run here talks over the private bus.
    Outcome cli(const std::vector<std::string>& arguments) { return runTobrin(arguments, daemon.address()); }

    // Reads all properties of the control interface on "/" with a 5-second timeout. An error or an
    // empty reply gives an empty map.
    QVariantMap status() {
        QDBusMessage call = QDBusMessage::createMethodCall(busName, QStringLiteral("/"),
                                                           QStringLiteral("org.freedesktop.DBus.Properties"),
                                                           QStringLiteral("GetAll"));
        call << interfaceName;
        const QDBusMessage reply = bus->call(call, QDBus::Block, 5000);
        if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
            return {};
        return qdbus_cast<QVariantMap>(reply.arguments().first());
    }

    // A missing property or a failed read gives an invalid QVariant, so a comparison against true
    // or a string then fails.
    QVariant property(const char* name) { return status().value(QString::fromLatin1(name)); }

    // What a refused request must leave alone.
    QVariantMap steadyStatus() {
        // The two countdowns change between any two reads, so they are dropped before
        // before-and-after maps are compared.
        QVariantMap now = status();
        now.remove(QStringLiteral("TimerRemaining"));
        now.remove(QStringLiteral("KeyboardLockRemaining"));
        return now;
    }

    xcb_window_t focus() {
        XcbReply<xcb_get_input_focus_reply_t> reply(
            xcb_get_input_focus_reply(x, xcb_get_input_focus(x), nullptr), &std::free);
        // 0 is returned when the request fails.
        return reply ? reply->focus : 0;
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

    xcb_window_t panel() {
        XcbReply<xcb_query_tree_reply_t> tree(xcb_query_tree_reply(x, xcb_query_tree(x, root), nullptr),
                                              &std::free);
        if (!tree)
            return 0;
        const xcb_window_t* children = xcb_query_tree_children(tree.get());
        // Scans the root's direct children for a viewable, 800-wide window named "Tobrin". Returns
        // 0 if no child matches.
        for (int i = 0; i < xcb_query_tree_children_length(tree.get()); ++i) {
            XcbReply<xcb_get_window_attributes_reply_t> attributes(
                xcb_get_window_attributes_reply(x, xcb_get_window_attributes(x, children[i]), nullptr),
                &std::free);
            XcbReply<xcb_get_geometry_reply_t> geometry(
                xcb_get_geometry_reply(x, xcb_get_geometry(x, children[i]), nullptr), &std::free);
            if (attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE && geometry &&
                geometry->width == 800 && nameOf(children[i]) == "Tobrin")
                return children[i];
        }
        return 0;
    }

    // Without a compositor the panel is cut to the drawn shape: its width is what the notch shows.
    int boundingWidth() {
        const xcb_window_t window = panel();
        if (!window)
            return -1;
        XcbReply<xcb_shape_query_extents_reply_t> reply(
            xcb_shape_query_extents_reply(x, xcb_shape_query_extents(x, window), nullptr), &std::free);
        // −1 when there is no panel or it carries no bounding shape. Otherwise the shape's width,
        // which is the visible notch or card.
        return reply && reply->bounding_shaped ? reply->bounding_shape_extents_width : -1;
    }

    void xdotool(const std::vector<std::string>& arguments) {
        ChildProcess tool;
        ChildProcess::Options options;
        options.input = ChildProcess::Input::Null;
        options.environment = {{"DISPLAY", xvfb.display()}};
        // xdotool is started through /usr/bin/env, which finds it on PATH. A failing ASSERT here
        // returns only from this helper, and the calling test continues.
        ASSERT_TRUE(tool.start(
            "/usr/bin/env",
            [&] {
                std::vector<std::string> all{"xdotool"};
                all.insert(all.end(), arguments.begin(), arguments.end());
                return all;
            }(),
            options));
        // The tool must exit normally with status 0 within 5 seconds.
        const std::optional<int> status = tool.waitForExit(5s);
        ASSERT_TRUE(status && WIFEXITED(*status) && WEXITSTATUS(*status) == 0);
    }

    void expectSucceeds(const std::vector<std::string>& arguments) {
        const Outcome outcome = cli(arguments);
        // On failure, prints the action and what the command wrote to stderr.
        EXPECT_EQ(outcome.status, 0) << arguments.front() << ": " << outcome.error;
    }

    DbusDaemon daemon;
    XvfbServer xvfb;
    TemporaryFolder home;
    ChildProcess tobrin;
    ChildProcess player;
    // Held by pointer so it can be created once the daemon's address exists, and destroyed before
    // the named connection is released.
    std::unique_ptr<QDBusConnection> bus;
    xcb_connection_t* x = nullptr;
    xcb_window_t root = 0;
    xcb_window_t userWindow = 0;
};

TEST_F(ControlTest, OpenHoldsTheCardWithTheFocusUntilEscapeThenGivesTheFocusBack) {
    // Opening from the command line sets both the open state and the named tab before the command
    // returns.
    expectSucceeds({"open", "lyrics"});
    EXPECT_EQ(property("IsOpen"), true);
    EXPECT_EQ(property("Tab"), QStringLiteral("lyrics"));
    // The shape grows to at least the card's 640 width.
    EXPECT_TRUE(eventually([&] { return boundingWidth() >= 640; })) << boundingWidth();
    EXPECT_TRUE(eventually([&] { return focus() == panel(); })) << "the card takes the keyboard focus";
    // The pointer is far away and stays there: the card stays open.
    xdotool({"mousemove", "100", "800"});
    // The pointer has left, yet after a full second the card is still open: an opened card does
    // not close on pointer departure.
    std::this_thread::sleep_for(1s);
    EXPECT_EQ(property("IsOpen"), true);

    // Escape reaches the card because it holds the keyboard focus. Closing hands the focus back to
    // the user's window and the shape shrinks to the closed width.
    xdotool({"key", "Escape"});
    EXPECT_TRUE(eventually([&] { return property("IsOpen") == false; }));
    EXPECT_TRUE(eventually([&] { return focus() == userWindow; })) << "the focus goes back";
    EXPECT_TRUE(eventually([&] { return boundingWidth() == 185; })) << boundingWidth();
}

TEST_F(ControlTest, ToggleAndAClickOutsideCloseTheCard) {
    // Toggling to the same tab a second time closes the card.
    expectSucceeds({"toggle", "timer"});
    EXPECT_EQ(property("IsOpen"), true);
    EXPECT_EQ(property("Tab"), QStringLiteral("timer"));
    expectSucceeds({"toggle", "timer"});
    EXPECT_EQ(property("IsOpen"), false);

    expectSucceeds({"toggle"});
    EXPECT_EQ(property("IsOpen"), true);
    // A click inside the card at 756,150 leaves it open; the half-second wait gives any close time
    // to happen.
    xdotool({"mousemove", "756", "150", "click", "1"});
    std::this_thread::sleep_for(500ms);
    EXPECT_EQ(property("IsOpen"), true) << "a click on the card";
    // A click well outside the card closes it.
    xdotool({"mousemove", "300", "700", "click", "1"});
    EXPECT_TRUE(eventually([&] { return property("IsOpen") == false; })) << "a click outside";

    expectSucceeds({"open"});
    expectSucceeds({"close"});
    EXPECT_EQ(property("IsOpen"), false);
}

TEST_F(ControlTest, APeekShowsItsTextUnderTheNotchForItsTime) {
    // A successful peek exits 0 and writes nothing to stderr.
    const Outcome outcome = cli({"peek", "Build finished", "--symbol", "checkmark", "--seconds", "3"});
    EXPECT_EQ(outcome.status, 0) << outcome.error;
    EXPECT_TRUE(outcome.error.empty()) << outcome.error;
    // The shape widens to at least 320 for the peek's row, then returns to the closed width once
    // the 3 seconds are up.
    EXPECT_TRUE(eventually([&] { return boundingWidth() >= 320; }, 3s)) << boundingWidth();
    EXPECT_TRUE(eventually([&] { return boundingWidth() == 185; })) << "the peek ends";

    // Over the open card a peek is dropped, and the command says so.
    expectSucceeds({"open"});
    // A peek over the open card still exits 0, but the message on stderr reports that it was not
    // shown.
    const Outcome dropped = cli({"peek", "Hidden"});
    EXPECT_EQ(dropped.status, 0);
    EXPECT_NE(dropped.error.find("not shown"), std::string::npos) << dropped.error;
}

TEST_F(ControlTest, TimerFocusAndKeyboardLockReachTheNotch) {
    // A bare number is minutes, as the card and the tray count them.
    expectSucceeds({"timer", "25"});
    EXPECT_EQ(property("TimerState"), QStringLiteral("running"));
    // 25 minutes is 1500 seconds; the lower bound allows ten seconds between starting the timer
    // and reading it.
    const double left = property("TimerRemaining").toDouble();
    EXPECT_GT(left, 1490);
    EXPECT_LE(left, 1500);
    // A running timer widens the closed notch by its two slots.
    EXPECT_TRUE(eventually([&] { return boundingWidth() >= 277; })) << boundingWidth();
    const Outcome lines = cli({"status"});
    EXPECT_EQ(lines.status, 0);
    // Only the start of the status line is checked, up to the first digit of the time left.
    EXPECT_NE(lines.output.find("Timer: running, 2"), std::string::npos) << lines.output;

    expectSucceeds({"focus"});
    // Starting focus mode names the first round in its label.
    EXPECT_EQ(property("FocusLabel"), QStringLiteral("Focus, round 1"));
    expectSucceeds({"stop-timer"});
    EXPECT_EQ(property("TimerState"), QStringLiteral("idle"));

    expectSucceeds({"lock-keyboard", "2m"});
    EXPECT_EQ(property("KeyboardLocked"), true);
    EXPECT_GT(property("KeyboardLockRemaining").toDouble(), 100);
    // A second lock while one is active fails with status 1, not the status 2 that bad arguments
    // get.
    const Outcome again = cli({"lock-keyboard", "1m"});
    EXPECT_EQ(again.status, 1);
    EXPECT_NE(again.error.find("already locked"), std::string::npos) << again.error;
}

TEST_F(ControlTest, BadArgumentsGetTheirErrorAndChangeNothing) {
    expectSucceeds({"timer", "10m"});
    // Starts from a running timer so that a refused request which reset or replaced it would show
    // in the comparison.
    const QVariantMap before = steadyStatus();
    struct Case {
        std::vector<std::string> arguments;
        int status;
        const char* message;
    };
    const Case cases[] = {
        // Refused by the running copy or by the command line alike: one exit code.
        {{"open", "music"}, 2, "there is no tab \"music\""},
        {{"toggle", "../settings"}, 2, "there is no tab"},
        {{"timer", "-5m"}, 2, "negative"},
        {{"timer", "soon"}, 2, "is not a duration"},
        {{"timer", "48h"}, 2, "a timer must be between 1 and 86400 seconds"},
        // A bare number is minutes: 2000 minutes is past a day.
        {{"timer", "2000"}, 2, "a timer must be between 1 and 86400 seconds, not 120000"},
        {{"timer"}, 2, "timer needs a duration"},
        {{"timer", "25", "m"}, 2, "timer takes one argument, not 2"},
        {{"lock-keyboard", "10m"}, 2, "a keyboard lock must be between 1 and 300 seconds"},
        {{"peek", ""}, 2, "the text is empty"},
        {{"peek", std::string(201, 'x')}, 2, "at most 200"},
        {{"peek", "Hi", "--symbol", "rocket"}, 2, "there is no symbol \"rocket\"; the symbols are "},
        {{"peek", "Hi", "--seconds", "2h"}, 2, "a peek's time must be between"},
        {{"peek", "Caf\xe9"}, 2, "not valid UTF-8"},
        {{"peek", "a\x1b[2Jb"}, 2, "control characters"},
        {{"peek", "one", "two"}, 2, "in quotes"},
        {{"quit", "now"}, 2, "quit takes no argument"},
        {{"timer", "5m", "--json"}, 2, "--json only goes with status"},
        {{"frobnicate"}, 2, "unknown action"},
        {{"--frobnicate"}, 2, "Unknown option"},
    };
    // Every case must exit with status 2, contain its message, and write exactly one line to
    // stderr. The steady status must match the one taken before, so nothing changed.
    for (const Case& c : cases) {
        const Outcome outcome = cli(c.arguments);
        EXPECT_EQ(outcome.status, c.status) << c.arguments.front() << " " << outcome.error;
        EXPECT_NE(outcome.error.find(c.message), std::string::npos) << outcome.error;
        EXPECT_EQ(std::count(outcome.error.begin(), outcome.error.end(), '\n'), 1) << outcome.error;
        EXPECT_EQ(steadyStatus(), before) << c.arguments.front();
    }
    // The timer's slots and ears, well short of a peek's row.
    EXPECT_GT(boundingWidth(), 185);
    EXPECT_LT(boundingWidth(), 320) << "no peek came through";

    // Straight over D-Bus: the error is the standard one for bad arguments.
    QDBusMessage call = QDBusMessage::createMethodCall(busName, QStringLiteral("/"), interfaceName,
                                                       QStringLiteral("LockKeyboard"));
    // A negative lock time sent straight over D-Bus skips the command line's own checks, so the
    // running copy itself must reject it.
    call << -1.0;
    const QDBusMessage reply = bus->call(call, QDBus::Block, 5000);
    EXPECT_EQ(reply.errorName(), QStringLiteral("org.freedesktop.DBus.Error.InvalidArgs"));
    EXPECT_EQ(steadyStatus(), before);
}

TEST_F(ControlTest, StatusAsJsonCarriesTheSongFromThePlayer) {
    ChildProcess::Options options;
    options.environment = {{"DBUS_SESSION_BUS_ADDRESS", daemon.address()}};
    // The title contains double quotes so that the JSON output has to escape them.
    ASSERT_TRUE(
        player.start(TOBRIN_FAKE_PLAYER, {"--title", "Blue \"Monday\"", "--artist", "New Order"}, options));
    // Up to 20 seconds is allowed for the program to find the new player on the bus.
    ASSERT_TRUE(eventually([&] { return property("Title") == QStringLiteral("Blue \"Monday\""); }, 20s))
        << property("Title").toString().toStdString();

    const Outcome outcome = cli({"status", "--json"});
    ASSERT_EQ(outcome.status, 0) << outcome.error;
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(QByteArray::fromStdString(outcome.output), &error);
    ASSERT_EQ(error.error, QJsonParseError::NoError) << outcome.output;
    const QJsonObject object = document.object();
    EXPECT_EQ(object.value(QStringLiteral("title")).toString(), QStringLiteral("Blue \"Monday\""));
    EXPECT_EQ(object.value(QStringLiteral("artist")).toString(), QStringLiteral("New Order"));
    EXPECT_TRUE(object.value(QStringLiteral("playing")).toBool());
    EXPECT_EQ(object.value(QStringLiteral("timerState")).toString(), QStringLiteral("idle"));
    EXPECT_FALSE(object.value(QStringLiteral("keyboardLocked")).toBool());

    // A running countdown's time left, to a tenth of a second.
    expectSucceeds({"timer", "90s"});
    const Outcome running = cli({"status", "--json"});
    ASSERT_EQ(running.status, 0) << running.error;
    const QJsonObject timer = QJsonDocument::fromJson(QByteArray::fromStdString(running.output)).object();
    const double left = timer.value(QStringLiteral("timerRemaining")).toDouble();
    EXPECT_GT(left, 80);
    // The value must equal itself rounded to one decimal: 89.7 passes, 89.73 fails.
    EXPECT_DOUBLE_EQ(left, std::round(left * 10) / 10) << running.output;
}

TEST_F(ControlTest, QuitEndsTheRunningCopy) {
    expectSucceeds({"quit"});
    // The process must end on its own within 10 seconds, with exit status 0.
    const std::optional<int> ended = tobrin.waitForExit(10s);
    ASSERT_TRUE(ended.has_value()) << "Tobrin kept running";
    EXPECT_TRUE(WIFEXITED(*ended) && WEXITSTATUS(*ended) == 0) << *ended;
    // With the copy gone, status fails with status 1 and says it is not running.
    const Outcome gone = cli({"status"});
    EXPECT_EQ(gone.status, 1);
    EXPECT_NE(gone.error.find("not running"), std::string::npos) << gone.error;
}

TEST_F(ControlTest, AFloodOfPeeksNeitherBlocksNorGrows) {
    // Sends 1000 peeks without waiting, then one blocking call. Because the bus keeps each
    // connection's order, that reply arrives only after the others were handled.
    const auto flood = [&] {
        QDBusMessage call = QDBusMessage::createMethodCall(busName, QStringLiteral("/"), interfaceName,
                                                           QStringLiteral("ShowPeek"));
        // Sent without waiting for answers, as fast as the bus takes them.
        bool sent = true;
        for (int i = 0; i < 1000; ++i) {
            call.setArguments({QString(), QStringLiteral("Peek %1").arg(i), 3.0});
            sent = bus->send(call) && sent;
        }
        // The bus keeps the order: the last call's answer comes after all the others were handled.
        call.setArguments({QString(), QStringLiteral("Last peek"), 3.0});
        const QDBusMessage last = bus->call(call, QDBus::Block, 20000);
        return sent && last.type() == QDBusMessage::ReplyMessage;
    };
    ASSERT_TRUE(flood());
    // The first flood warms everything up; its memory use is the baseline for the four floods that
    // follow.
    const long afterFirst = residentKilobytes(tobrin.pid());
    for (int round = 0; round < 4; ++round)
        ASSERT_TRUE(flood());
    const long afterMore = residentKilobytes(tobrin.pid());
    // The four later floods, 4000 more peeks, may add less than 4096 kilobytes of resident memory.
    EXPECT_LT(afterMore - afterFirst, 4096) << "kilobytes grown over 4000 more peeks";

    // Still answering, and only the newest peek is on screen until its time runs out.
    EXPECT_FALSE(status().isEmpty());
    // After the flood, one peek shows and then ends, so the queued peeks did not pile up on
    // screen.
    EXPECT_TRUE(eventually([&] { return boundingWidth() >= 320; }, 3s));
    EXPECT_TRUE(eventually([&] { return boundingWidth() == 185; })) << boundingWidth();
}

// A call of 64 MB or more used to leave the whole session-bus connection deaf: libdbus paused
// reading for it and Qt could not switch reading back on from the thread that handled the call.
TEST_F(ControlTest, CallsOfEightyMegabytesAreRefusedAndTheInterfaceStaysReachable) {
    // 80 × 1024 × 1024 characters of 'x', sent to each method that takes text.
    const QString huge(80 * 1024 * 1024, u'x');
    const struct {
        const char* method;
        QVariantList arguments;
    } calls[] = {
        {"ShowPeek", {QString(), huge, 3.0}},
        {"Open", {huge}},
        {"Toggle", {huge}},
    };
    for (const auto& c : calls) {
        QDBusMessage call = QDBusMessage::createMethodCall(busName, QStringLiteral("/"), interfaceName,
                                                           QString::fromLatin1(c.method));
        call.setArguments(c.arguments);
        // Each call gets up to 60 seconds and must be refused as invalid arguments. The property
        // read afterwards proves the interface still answers.
        const QDBusMessage reply = bus->call(call, QDBus::Block, 60000);
        EXPECT_EQ(reply.errorName(), QStringLiteral("org.freedesktop.DBus.Error.InvalidArgs")) << c.method;
        EXPECT_EQ(property("IsOpen"), false) << "after " << c.method << ", the interface answers";
    }
    // The command line still reaches the copy afterwards and reports the card closed.
    const Outcome outcome = cli({"status"});
    EXPECT_EQ(outcome.status, 0) << outcome.error;
    EXPECT_NE(outcome.output.find("Card: closed"), std::string::npos) << outcome.output;
}

TEST(ControlCommandLineTest, WithoutARunningCopyTheCommandSaysSo) {
    DbusDaemon daemon;
    ASSERT_TRUE(daemon.start()) << daemon.error();
    // A bus with no copy on it gives status 1 and exactly this one line.
    const Outcome noCopy = runTobrin({"toggle"}, daemon.address());
    EXPECT_EQ(noCopy.status, 1);
    EXPECT_EQ(noCopy.error, "tobrin: Tobrin is not running\n");
    // Without any bus, the same status 1 and "not running" message come back.
    const Outcome noBus = runTobrin({"status", "--json"}, std::nullopt);
    EXPECT_EQ(noBus.status, 1);
    EXPECT_NE(noBus.error.find("not running"), std::string::npos) << noBus.error;

    // --version and --help both work with no bus and exit 0; help lists the lock-keyboard usage.
    const Outcome version = runTobrin({"--version"}, std::nullopt);
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.output.rfind("tobrin ", 0), 0u) << version.output;
    const Outcome help = runTobrin({"--help"}, std::nullopt);
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.output.find("lock-keyboard DURATION"), std::string::npos) << help.output;
}

} // namespace
