// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/KeyboardLockServices.h"
#include "platform/fake/KeyboardLockFakes.h"

// Every platform piece a keyboard lock talks to, faked, and the bundle that hands them to it.
// Fixtures and the gallery derive from it so the fakes read as their own members.
struct FakeKeyboardLockPlatform {
    FakeProcessStarter processes;
    FakeKeyCovers covers;
    FakeKeyMonitor keyMonitor;
    FakeSessionEvents session;
    FakeDisplayInhibitor display;
    FakeActiveWindow activeWindow;
    KeyboardLockServices services{processes, covers, keyMonitor, session, display, activeWindow};
};
