// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/keyboardlock/KeyboardLock.h"

#include "platform/fake/FakeKeyboardLockPlatform.h"
#include "platform/fake/ManualScheduler.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

namespace {

// Deriving from FakeKeyboardLockPlatform makes its fakes (processes, covers, keyMonitor, session,
// display, activeWindow, services) plain members, and base classes are built before members, so
// services already exists when lock is constructed below.
class KeyboardLockTest : public ::testing::Test, public FakeKeyboardLockPlatform {
public:
    KeyboardLockTest() {
        // The counters let each test check how often each callback fired; a test that replaces
        // onLock must count for itself.
        lock.onLock = [this] { ++locks; };
        lock.onUnlock = [this] { ++unlocks; };
    }

    // True only if the most recently started helper exists and one of its writes is exactly this
    // line; a null last() gives false.
    bool helperGot(const QByteArray& line) const {
        const auto child = processes.last();
        return child && child->writes.contains(line);
    }

    // One manual scheduler serves as both the clock and the scheduler, so time moves, and
    // scheduled work runs, only when a test calls advance().
    ManualScheduler time;
    // Declared after time because the lock is handed time at construction, so this member order
    // matters.
    KeyboardLock lock{time, time, &services};
    int locks = 0;
    int unlocks = 0;
};

// Each case locks, checks, then unlocks: 0.2 and -5 rise to 1 s, 900 falls to 300 s and NaN
// becomes 1 s, while a 60 s lock leaves 59.5 s half a second in.
TEST_F(KeyboardLockTest, ClampsTheLengthToOneSecondToFiveMinutes) {
    const struct {
        double asked;
        double locked;
    } cases[] = {{0.2, 1}, {-5, 1}, {60, 60}, {900, 300}, {std::nan(""), 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.asked);
        lock.lock(c.asked);
        EXPECT_EQ(lock.total(), c.locked);
        // end() is the start plus the clamped length, since the manual clock has not moved between
        // lock and check.
        EXPECT_EQ(lock.end(), time.now() + c.locked);
        EXPECT_DOUBLE_EQ(lock.remaining(time.now() + 0.5), c.locked - 0.5);
        lock.unlock();
        // After unlock both total() and remaining() read 0.
        EXPECT_EQ(lock.total(), 0);
        EXPECT_EQ(lock.remaining(time.now()), 0);
    }
}

TEST_F(KeyboardLockTest, LockingStartsTheHelperAndEverythingElseInOrder) {
    activeWindow.window = 0x2a00007;
    std::vector<QString> seen;
    // This replacement runs at the moment onLock fires, checking that it comes before the covers
    // are shown and before isLocked() turns true.
    lock.onLock = [&] {
        ++locks;
        // The launch closes the notch here; nothing is on screen yet.
        EXPECT_FALSE(covers.shown);
        EXPECT_FALSE(lock.isLocked());
    };
    lock.lock(30);

    ASSERT_EQ(processes.children.size(), 1u);
    const auto helper = processes.last();
    // With bash -c the word after the script becomes $0, so "tobrin-keys" is the helper's name and
    // this process's pid, the one it guards, is $1.
    EXPECT_EQ(helper->program, "/bin/bash");
    ASSERT_EQ(helper->arguments.size(), 4);
    EXPECT_EQ(helper->arguments[0], "-c");
    EXPECT_EQ(helper->arguments[1], KeyboardLock::helperScript(KeyboardLock::helperSilenceLimit));
    EXPECT_EQ(helper->arguments[2], "tobrin-keys");
    EXPECT_EQ(helper->arguments[3], QString::number(QCoreApplication::applicationPid()));

    EXPECT_EQ(locks, 1);
    EXPECT_TRUE(lock.isLocked());
    // Once lock() returns, the covers are up, the display is held with this reason, the key
    // monitor has a handler and focus has been taken once.
    EXPECT_TRUE(covers.shown);
    EXPECT_TRUE(display.held);
    EXPECT_EQ(display.reason, "Keyboard is locked for cleaning");
    EXPECT_TRUE(keyMonitor.handler);
    EXPECT_EQ(covers.focusTakes, 1);
    EXPECT_EQ(lock.lockedFrames(), covers.frames);
    EXPECT_EQ(unlocks, 0);
}

TEST_F(KeyboardLockTest, LockWhileLockedChangesNothing) {
    lock.lock(60);
    // One counted press before the second lock, so ignored() still reading 1 shows the count was
    // not reset.
    keyMonitor.send(KeyEventKind::press);
    time.advance(10);
    const auto end = lock.end();

    // A second lock(300) while locked keeps the first end and the 60 s total and starts no second
    // helper or cover.
    lock.lock(300);

    EXPECT_EQ(lock.end(), end);
    EXPECT_EQ(lock.total(), 60);
    EXPECT_EQ(lock.ignored(), 1);
    EXPECT_EQ(processes.children.size(), 1u);
    EXPECT_EQ(covers.showCount, 1);
    EXPECT_EQ(locks, 1);
}

TEST_F(KeyboardLockTest, HeartbeatsEveryHalfSecondAndUnlocksAtTheFirstBeatAfterTheEnd) {
    // Beats at 0.5 and 1.0 s each write "ok" and take focus (three takes with the one at lock);
    // the lock ends at 1.2 s but nothing acts on it until the beat at 1.5 s.
    lock.lock(1.2);
    time.advance(1.0);
    const auto helper = processes.last();
    EXPECT_EQ(helper->writes, QByteArrayList({"ok\n", "ok\n"}));
    EXPECT_EQ(covers.focusTakes, 3);
    EXPECT_TRUE(lock.isLocked());

    time.advance(0.5);
    EXPECT_FALSE(lock.isLocked());
    // The last beat still writes "ok" before "done", then closes the helper's input.
    EXPECT_EQ(helper->writes, QByteArrayList({"ok\n", "ok\n", "ok\n", "done\n"}));
    EXPECT_TRUE(helper->inputClosed);
    EXPECT_EQ(unlocks, 1);

    // Nothing keeps ticking after the lock.
    EXPECT_FALSE(time.hasPending());
}

TEST_F(KeyboardLockTest, UnlockUndoesEverythingAndGivesFocusBack) {
    // Window 77 is active when the lock starts; 12 stands for the covers having focus, and unlock
    // reactivates 77, not 12.
    activeWindow.window = 77;
    lock.lock(60);
    activeWindow.window = 12; // the covers took focus
    lock.unlock();

    EXPECT_FALSE(lock.isLocked());
    EXPECT_FALSE(covers.shown);
    EXPECT_FALSE(display.held);
    EXPECT_FALSE(keyMonitor.handler);
    EXPECT_EQ(activeWindow.activated, std::vector<std::uintptr_t>{77});
    EXPECT_EQ(unlocks, 1);

    // A second unlock does nothing and calls nobody.
    lock.unlock();
    EXPECT_EQ(unlocks, 1);
    EXPECT_EQ(activeWindow.activated.size(), 1u);
}

TEST_F(KeyboardLockTest, EveryWayALockEnds) {
    // Each entry ends a 60 s lock a different way; every one must leave the same state: one
    // unlock, "done" sent, covers hidden, focus back on window 5.
    const struct {
        const char* name;
        std::function<void(KeyboardLockTest&)> end;
    } ends[] = {
        {"unlock now", [](KeyboardLockTest& t) { t.lock.unlock(); }},
        {"time up", [](KeyboardLockTest& t) { t.time.advance(60); }},
        {"sleep", [](KeyboardLockTest& t) { t.session.post(SessionEvent::willSleep); }},
        {"display sleep", [](KeyboardLockTest& t) { t.session.post(SessionEvent::displaySlept); }},
        {"user switch", [](KeyboardLockTest& t) { t.session.post(SessionEvent::sessionInactive); }},
        {"screen lock", [](KeyboardLockTest& t) { t.session.post(SessionEvent::screenLocked); }},
        {"screen added",
         [](KeyboardLockTest& t) {
             t.covers.changeScreens({QRect(0, 0, 1512, 982), QRect(1512, 0, 1920, 1080)});
         }},
        {"resolution", [](KeyboardLockTest& t) { t.covers.changeScreens({QRect(0, 0, 1280, 800)}); }},
    };
    // The fixture is shared across iterations, so unlocks is compared with its value before each
    // lock, and frames and the active window are reset each time.
    for (const auto& way : ends) {
        SCOPED_TRACE(way.name);
        // A single 1512x982 screen, so both adding a second screen and switching to 1280x800
        // differ from the frames at lock time.
        covers.frames = {QRect(0, 0, 1512, 982)};
        activeWindow.window = 5;
        activeWindow.activated.clear();
        const int before = unlocks;
        lock.lock(60);
        ASSERT_TRUE(lock.isLocked());
        way.end(*this);
        EXPECT_FALSE(lock.isLocked());
        EXPECT_EQ(unlocks, before + 1);
        EXPECT_TRUE(helperGot("done\n"));
        EXPECT_FALSE(covers.shown);
        EXPECT_EQ(activeWindow.activated, std::vector<std::uintptr_t>{5});
    }
}

TEST_F(KeyboardLockTest, ABrokenHelperGivesTheKeyboardBack) {
    const QString failure = "Tobrin couldn't start its safety helper, so it didn't lock the keys.";
    const struct {
        const char* name;
        std::function<void(FakeProcessStarter::Child&)> breakIt;
        double unlockedWithin; // seconds of heartbeats
        QString problem;
    } cases[] = {
        {"exits", [](FakeProcessStarter::Child& c) { c.output.onEnded(ChildEnd::exited); }, 0, {}},
        {"could not start after all",
         [](FakeProcessStarter::Child& c) { c.output.onEnded(ChildEnd::failedToStart); }, 0, failure},
        {"stops answering",
         [](FakeProcessStarter::Child& c) { c.answersHeartbeats = false; },
         (KeyboardLock::unansweredHeartbeatLimit + 1) * KeyboardLock::heartbeatPeriod,
         {}},
    };
    // Each case first has 2 s of answered heartbeats, then breaks the helper and advances just
    // enough: no time for an exit or failed start, one beat past the unanswered limit for silence.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const int before = unlocks;
        lock.lock(60);
        time.advance(2); // answered heartbeats keep it locked
        ASSERT_TRUE(lock.isLocked());
        c.breakIt(*processes.last());
        time.advance(c.unlockedWithin);
        EXPECT_FALSE(lock.isLocked());
        EXPECT_FALSE(covers.shown);
        EXPECT_FALSE(keyMonitor.handler);
        EXPECT_EQ(unlocks, before + 1);
        // Only a failed start leaves a problem message; an exit or silence unlocks without one.
        EXPECT_EQ(lock.problem(), c.problem);
    }
}

TEST_F(KeyboardLockTest, EventsWhileUnlockedAndUnchangedScreensEndNothing) {
    session.post(SessionEvent::willSleep);
    // While unlocked, sleep and a screen change do nothing; once locked, a change to identical
    // frames does not unlock.
    covers.changeScreens({QRect(0, 0, 800, 600)});
    EXPECT_EQ(unlocks, 0);

    lock.lock(60);
    covers.changeScreens(covers.frames);
    EXPECT_TRUE(lock.isLocked());
    EXPECT_EQ(unlocks, 0);
}

TEST_F(KeyboardLockTest, CountsKeyPressesButNotRepeatsReleasesOrModifiers) {
    EXPECT_FALSE(keyMonitor.send(KeyEventKind::press)) << "no monitor before a lock";
    lock.lock(60);
    // send() returns true only while a lock's monitor is installed; of these six sends only the
    // two plain presses are counted, not repeats, the release or the modifier.
    EXPECT_TRUE(keyMonitor.send(KeyEventKind::press));
    EXPECT_TRUE(keyMonitor.send(KeyEventKind::press, true));
    EXPECT_TRUE(keyMonitor.send(KeyEventKind::press, true));
    EXPECT_TRUE(keyMonitor.send(KeyEventKind::release));
    EXPECT_TRUE(keyMonitor.send(KeyEventKind::modifier));
    EXPECT_TRUE(keyMonitor.send(KeyEventKind::press));
    EXPECT_EQ(lock.ignored(), 2);

    lock.unlock();
    EXPECT_FALSE(keyMonitor.send(KeyEventKind::press));
    EXPECT_EQ(lock.ignored(), 2) << "kept after the lock";

    lock.lock(60);
    EXPECT_EQ(lock.ignored(), 0) << "reset by the next lock";
}

TEST_F(KeyboardLockTest, HelperThatCannotStartRefusesTheLock) {
    // A failed helper start refuses the whole lock: no onLock, covers, key monitor or display
    // hold, only the problem message.
    processes.failStarts = true;
    lock.lock(60);
    EXPECT_FALSE(lock.isLocked());
    EXPECT_EQ(lock.problem(), "Tobrin couldn't start its safety helper, so it didn't lock the keys.");
    EXPECT_EQ(locks, 0);
    EXPECT_FALSE(covers.shown);
    EXPECT_FALSE(keyMonitor.handler);
    EXPECT_FALSE(display.held);

    processes.failStarts = false;
    int changes = 0;
    QString problemAtLock;
    // On retry the old problem must already be cleared when onLock runs, and changed fires at
    // least twice during the successful lock.
    lock.onLock = [&] { problemAtLock = lock.problem(); };
    QObject::connect(&lock, &KeyboardLock::changed, [&] { ++changes; });
    lock.lock(60);
    EXPECT_TRUE(lock.isLocked());
    EXPECT_TRUE(problemAtLock.isEmpty()) << "cleared before anything else";
    EXPECT_GE(changes, 2);
}

TEST_F(KeyboardLockTest, LockWithoutServicesIsRefused) {
    // With no services the lock refuses and says why.
    KeyboardLock bare(time, time, nullptr);
    bare.lock(60);
    EXPECT_FALSE(bare.isLocked());
    EXPECT_FALSE(bare.problem().isEmpty());
}

// Focus is checked again on each heartbeat: losing it shows at 0.5 s with one changed signal, the
// unchanged beat at 1.0 s emits nothing, and regaining it shows at 1.5 s.
TEST_F(KeyboardLockTest, FocusFollowsTheCoversAndIsPublishedOnChange) {
    int changes = 0;
    lock.lock(60);
    QObject::connect(&lock, &KeyboardLock::changed, [&] { ++changes; });
    EXPECT_TRUE(lock.hasFocus());

    covers.focusAvailable = false;
    time.advance(0.5);
    EXPECT_FALSE(lock.hasFocus());
    EXPECT_EQ(changes, 1);
    time.advance(0.5);
    EXPECT_EQ(changes, 1) << "unchanged focus publishes nothing";

    covers.focusAvailable = true;
    time.advance(0.5);
    EXPECT_TRUE(lock.hasFocus());
}

TEST_F(KeyboardLockTest, TakesTheKeyboardAsSoonAsTheCoverIsOnScreen) {
    covers.focusAvailable = false; // not mapped yet when the lock begins
    lock.lock(60);
    EXPECT_FALSE(lock.hasFocus());
    covers.focusAvailable = true;
    covers.expose();
    EXPECT_TRUE(lock.hasFocus()) << "without waiting for the next heartbeat";
}

// Destroying a locked model still sends "done" and hides the covers, but calls no onUnlock and
// drops its session handler, so nothing calls back into the freed object.
TEST_F(KeyboardLockTest, DestroyingALockedModelTellsTheHelperWithoutCallingBack) {
    auto owned = std::make_unique<KeyboardLock>(time, time, &services);
    int calls = 0;
    owned->onUnlock = [&] { ++calls; };
    owned->lock(60);
    owned.reset();
    EXPECT_TRUE(helperGot("done\n"));
    EXPECT_FALSE(covers.shown);
    EXPECT_EQ(calls, 0);
    EXPECT_FALSE(session.onEvent);
}

} // namespace
