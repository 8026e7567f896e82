// SPDX-License-Identifier: GPL-3.0-or-later
#include "ChildProcess.h"
#include "XvfbServer.h"

#include <chrono>
#include <cstdlib>
#include <thread>

#include <QCoreApplication>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include <xcb/xcb.h>
// xkb.h names a field "explicit"; C++ needs it under another name.
#define explicit explicit_
#include <xcb/xkb.h>
#undef explicit

// A real lock on a private X server: key presses typed with xdotool (through
// XTEST, like a real keyboard) during the lock reach no other window, are
// counted, and flow to the previously focused window again afterwards.

namespace {

using namespace std::chrono_literals;

// Another program's window, with the keyboard focus, counting the keys it gets.
class OtherWindow final {
public:
    explicit OtherWindow(const std::string& display) {
        m_connection = xcb_connect(display.c_str(), nullptr);
        if (xcb_connection_has_error(m_connection))
            return;
        xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data;
        m_window = xcb_generate_id(m_connection);
        const uint32_t events = XCB_EVENT_MASK_KEY_PRESS | XCB_EVENT_MASK_EXPOSURE;
        xcb_create_window(m_connection, XCB_COPY_FROM_PARENT, m_window, screen->root, 100, 100, 300, 200, 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, XCB_CW_EVENT_MASK, &events);
        xcb_map_window(m_connection, m_window);
        xcb_set_input_focus(m_connection, XCB_INPUT_FOCUS_POINTER_ROOT, m_window, XCB_CURRENT_TIME);
        sync();
    }
    ~OtherWindow() {
        if (m_connection)
            xcb_disconnect(m_connection);
    }

    bool isValid() const { return m_connection && !xcb_connection_has_error(m_connection) && m_window; }
    xcb_window_t window() const { return m_window; }

    // Reads every event the server has sent so far.
    int takeKeyPresses() {
        sync();
        int presses = 0;
        while (xcb_generic_event_t* event = xcb_poll_for_event(m_connection)) {
            if ((event->response_type & 0x7f) == XCB_KEY_PRESS)
                ++presses;
            std::free(event);
        }
        return presses;
    }

    // Whether caps lock is on for the whole server, as XKB keeps it.
    bool capsLock() {
        std::free(
            xcb_xkb_use_extension_reply(m_connection, xcb_xkb_use_extension(m_connection, 1, 0), nullptr));
        xcb_xkb_get_state_reply_t* state = xcb_xkb_get_state_reply(
            m_connection, xcb_xkb_get_state(m_connection, XCB_XKB_ID_USE_CORE_KBD), nullptr);
        const bool on = state && (state->lockedMods & XCB_MOD_MASK_LOCK);
        std::free(state);
        return on;
    }

    xcb_window_t focus() {
        xcb_get_input_focus_reply_t* reply =
            xcb_get_input_focus_reply(m_connection, xcb_get_input_focus(m_connection), nullptr);
        const xcb_window_t focused = reply ? reply->focus : xcb_window_t{XCB_WINDOW_NONE};
        std::free(reply);
        return focused;
    }

private:
    // A round trip: everything sent before it has been handled by the server.
    void sync() {
        std::free(xcb_get_input_focus_reply(m_connection, xcb_get_input_focus(m_connection), nullptr));
    }

    xcb_connection_t* m_connection = nullptr;
    xcb_window_t m_window = 0;
};

class X11LockTest : public ::testing::Test {
public:
    void SetUp() override {
        xdotool = QStandardPaths::findExecutable(QStringLiteral("xdotool")).toStdString();
        if (xdotool.empty())
            GTEST_SKIP() << "xdotool is not installed";
        if (!server.start())
            GTEST_SKIP() << "no Xvfb";
    }

    bool type(const std::vector<std::string>& keys) {
        std::vector<std::string> arguments{"key", "--delay", "20"};
        arguments.insert(arguments.end(), keys.begin(), keys.end());
        tobrin::test::ChildProcess tool;
        tobrin::test::ChildProcess::Options options;
        options.environment = {{"DISPLAY", server.display()}};
        options.input = tobrin::test::ChildProcess::Input::Null;
        if (!tool.start(xdotool, arguments, options))
            return false;
        const std::optional<int> status = tool.waitForExit(10s);
        return status && WIFEXITED(*status) && WEXITSTATUS(*status) == 0;
    }

    // Asks for the count until it reads `expected` or a few seconds pass: the lock reads its
    // keys from its own X connection, so on a busy machine the count can trail xdotool's exit.
    std::optional<std::string> countUntil(const std::string& expected) {
        std::optional<std::string> count;
        const auto deadline = std::chrono::steady_clock::now() + 5s;
        do {
            count = ask("count");
            if (count == expected)
                break;
            std::this_thread::sleep_for(50ms);
        } while (std::chrono::steady_clock::now() < deadline);
        return count;
    }

    void startLock() {
        tobrin::test::ChildProcess::Options options;
        options.environment = {{"DISPLAY", server.display()}, {"QT_QPA_PLATFORM", "xcb"}};
        options.captureError = false;
        ASSERT_TRUE(lockProcess.start(QCoreApplication::applicationFilePath().toStdString(),
                                      {"--x11-lock-child"}, options));
        ASSERT_EQ(ask("lock 60"), "locked");
    }

    std::optional<std::string> ask(const std::string& line) {
        lockProcess.writeLine(line);
        return lockProcess.readLine(10s);
    }

    std::string xdotool;
    tobrin::test::XvfbServer server;
    tobrin::test::ChildProcess lockProcess;
};

TEST_F(X11LockTest, KeysDuringALockReachNoOtherWindowAndAreCounted) {
    OtherWindow other(server.display());
    ASSERT_TRUE(other.isValid());
    ASSERT_TRUE(type({"a"}));
    ASSERT_EQ(other.takeKeyPresses(), 1) << "the other window has the keyboard before the lock";

    startLock();

    ASSERT_TRUE(type({"h", "e", "l", "l", "o", "ctrl+alt+t", "super"}));
    EXPECT_EQ(countUntil("ignored 6"), "ignored 6")
        << "five letters and the chord's key; modifiers alone are not counted";
    EXPECT_EQ(other.takeKeyPresses(), 0);

    ASSERT_EQ(ask("unlock"), "unlocked");
    // Focus goes back to the window that had it.
    const auto deadline = std::chrono::steady_clock::now() + 3s;
    while (other.focus() != other.window() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(20ms);
    EXPECT_EQ(other.focus(), other.window());
    ASSERT_TRUE(type({"b"}));
    EXPECT_EQ(other.takeKeyPresses(), 1) << "keys reach the other window again";

    lockProcess.writeLine("quit");
    EXPECT_TRUE(lockProcess.waitForExit(5s));
}

// The server toggles caps lock even for a grabbed keyboard; the lock puts it back.
TEST_F(X11LockTest, CapsLockDuringALockIsCountedAndLeavesTheCapsLockStateAsItWas) {
    OtherWindow other(server.display());
    ASSERT_TRUE(other.isValid());
    for (const bool onBefore : {false, true}) {
        SCOPED_TRACE(onBefore ? "caps lock on before" : "caps lock off before");
        if (other.capsLock() != onBefore) {
            ASSERT_TRUE(type({"Caps_Lock"}));
        }
        ASSERT_EQ(other.capsLock(), onBefore);
        startLock();
        ASSERT_TRUE(type({"Caps_Lock", "a", "Caps_Lock", "Caps_Lock"}));
        EXPECT_EQ(countUntil("ignored 4"), "ignored 4") << "each Caps Lock press counts as an ignored key";
        // The lock puts the state back when the server's notice reaches it.
        const auto deadline = std::chrono::steady_clock::now() + 3s;
        while (other.capsLock() != onBefore && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(20ms);
        EXPECT_EQ(other.capsLock(), onBefore) << "during the lock";
        ASSERT_EQ(ask("unlock"), "unlocked");
        EXPECT_EQ(other.capsLock(), onBefore) << "after the lock";
        lockProcess.writeLine("quit");
        EXPECT_TRUE(lockProcess.waitForExit(5s));
        other.takeKeyPresses();
    }
}

} // namespace
