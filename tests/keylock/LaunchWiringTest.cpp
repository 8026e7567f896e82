/*
 * Checks that the key-lock wiring ties the keyboard lock to the notch state. Locking closes an
 * open notch, clears its pin and marks the live record locked. Unlocking raises the keysBack peek
 * even in quiet mode, and the peek clears between 2.4 and 2.6 seconds later on the manual
 * scheduler, which serves as both clock and scheduler.
 */
#include "FakeKeyLockPlatform.h"
#include "app/AppDelegate.h"
#include "core/Models.h"
#include "platform/fake/ManualScheduler.h"
#include "platform/fake/MemorySettingsStore.h"

#include <gtest/gtest.h>

namespace {

TEST(KeyLockWiring, LockClosesAndUnpinsTheNotchAndUnlockShowsKeysBack) {
    ManualScheduler time;
    MemorySettingsStore settings;
    FakeKeyLockPlatform platform;
    Models models(
        ModelServices{.clock = time, .scheduler = time, .settings = settings, .keyLock = &platform.services});
    AppDelegate::wireKeyLock(models);

    models.state.setPinned(true);
    models.state.open(Tab::clean);
    models.keys.lock(60);
    EXPECT_FALSE(models.state.isOpen());
    EXPECT_FALSE(models.state.pinned());
    EXPECT_TRUE(models.live().locked);

    // Quiet mode does not hold the keyboard's return back.
    models.state.setQuiet(true);
    models.keys.unlock();
    ASSERT_TRUE(models.state.peek());
    EXPECT_EQ(*models.state.peek(), Peek::keysBack());
    time.advance(2.4);
    EXPECT_TRUE(models.state.peek());
    time.advance(0.2);
    EXPECT_FALSE(models.state.peek());
}

} // namespace
