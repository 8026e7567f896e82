#pragma once

#include "core/keylock/KeyboardLock.h"
#include "platform/fake/KeyLockFakes.h"

// Every platform piece a keyboard lock talks to, faked, and the bundle that hands them to it.
// Fixtures derive from it so the fakes read as their own members.
struct FakeKeyLockPlatform {
    FakeProcessStarter processes;
    FakeKeyCovers covers;
    FakeKeyMonitor keys;
    FakeSessionEvents session;
    FakeDisplayInhibitor display;
    FakeActiveWindow activeWindow;
    KeyLockServices services{processes, covers, keys, session, display, activeWindow};
};
