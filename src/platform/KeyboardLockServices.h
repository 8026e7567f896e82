// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

class ActiveWindow;
class DisplayInhibitor;
class KeyCovers;
class KeyMonitor;
class ProcessStarter;
class SessionEvents;

// Everything outside the process that a keyboard lock works with.
struct KeyboardLockServices {
    ProcessStarter& processes;
    KeyCovers& covers;
    KeyMonitor& keyMonitor;
    SessionEvents& session;
    DisplayInhibitor& display;
    ActiveWindow& activeWindow;
};
