// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/keyboardlock/KeyboardLock.h"
#include "platform/fake/KeyboardLockFakes.h"
#include "platform/fake/ManualScheduler.h"
#include "platform/linux/QtKeyMonitor.h"

#include <QAction>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

// Key events as Qt delivers them, through the application-wide filter.

namespace {

// Counts the key events that actually reach the widget, so a test can see whether the monitor let
// any through.
class KeyRecorder final : public QWidget {
public:
    int presses = 0;
    int releases = 0;

protected:
    void keyPressEvent(QKeyEvent*) override { ++presses; }
    void keyReleaseEvent(QKeyEvent*) override { ++releases; }
};

class KeyMonitorTest : public ::testing::Test {
public:
    // Gives the window an application-wide Ctrl+Q action and tries to activate it. Activation can
    // fail on the offscreen platform, so the shortcut test checks for it before relying on it.
    KeyMonitorTest() {
        shortcut.setShortcut(QKeySequence(QStringLiteral("Ctrl+Q")));
        shortcut.setShortcutContext(Qt::ApplicationShortcut);
        QObject::connect(&shortcut, &QAction::triggered, [this] { ++shortcutsFired; });
        window.addAction(&shortcut);
        window.show();
        window.activateWindow();
        (void)QTest::qWaitForWindowActive(&window);
    }

    // Delivers the event with sendEvent, so it passes through the application-wide filter without
    // going through platform input.
    void send(QEvent::Type type, int key, bool autoRepeat = false, Qt::KeyboardModifiers modifiers = {}) {
        QKeyEvent event(type, key, modifiers, QString(), autoRepeat);
        QCoreApplication::sendEvent(&window, &event);
    }

    ManualScheduler time;
    FakeProcessStarter processes;
    FakeKeyCovers covers;
    // The real Qt key monitor; the other five services are the Fake classes.
    QtKeyMonitor keys;
    FakeSessionEvents session;
    FakeDisplayInhibitor display;
    FakeActiveWindow activeWindow;
    KeyboardLockServices services{processes, covers, keys, session, display, activeWindow};
    // time serves as both clock and scheduler. Members are built in declaration order, so services
    // exists before the lock takes its address.
    KeyboardLock lock{time, time, &services};
    KeyRecorder window;
    QAction shortcut;
    int shortcutsFired = 0;
};

TEST_F(KeyMonitorTest, SwallowsEveryKeyAndCountsOnlyFreshPresses) {
    lock.lock(60);
    send(QEvent::KeyPress, Qt::Key_A);
    send(QEvent::KeyPress, Qt::Key_A, true); // held: the auto-repeats
    send(QEvent::KeyPress, Qt::Key_A, true);
    send(QEvent::KeyRelease, Qt::Key_A);
    send(QEvent::KeyPress, Qt::Key_Shift);
    send(QEvent::KeyRelease, Qt::Key_Shift);
    send(QEvent::KeyPress, Qt::Key_B);
    send(QEvent::KeyRelease, Qt::Key_B);

    // Two fresh presses are counted, A and B. Auto-repeats, the lone Shift press and all releases
    // are not counted, yet none of the eight events reaches the window.
    EXPECT_EQ(lock.ignored(), 2);
    EXPECT_EQ(window.presses, 0);
    EXPECT_EQ(window.releases, 0);

    lock.unlock();
    send(QEvent::KeyPress, Qt::Key_C);
    EXPECT_EQ(window.presses, 1) << "keys flow again after the lock";
    // Keys pressed after unlock pass through and leave the count unchanged.
    EXPECT_EQ(lock.ignored(), 2);
}

TEST_F(KeyMonitorTest, ShortcutsDoNotFireWhileLocked) {
    if (!window.isActiveWindow())
        GTEST_SKIP() << "the offscreen platform did not activate the window";
    QTest::keyClick(&window, Qt::Key_Q, Qt::ControlModifier);
    ASSERT_EQ(shortcutsFired, 1) << "the shortcut works unlocked";

    lock.lock(60);
    QTest::keyClick(&window, Qt::Key_Q, Qt::ControlModifier);
    EXPECT_EQ(shortcutsFired, 1);
    // The blocked Ctrl+Q counts once, just as Shift alone did not count in the first test.
    EXPECT_EQ(lock.ignored(), 1);
    lock.unlock();
}

} // namespace
