// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The test executable doubles as the process a keyboard lock's helper guards,
// so the helper's kill lands on a process of its own rather than on the tests.
// Modes: "lock SECONDS [SILENCE]" locks (the helper waiting SILENCE seconds
// for a heartbeat, 5 unless given) and exits once the helper has ended after
// the unlock; "exit-early" locks and exits a second later without unlocking.
// It reports on standard output: "helper PID", "unlocked", "helper-exit STATUS".
int runSacrificialParent(int argc, char* argv[]);
