// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The X11 side of the keyboard-lock test: a real lock (covers, keyboard grab,
// key filter, focus) in a process of its own on the display in DISPLAY,
// driven by lines on standard input: "lock SECONDS" answers "locked" once
// the keyboard is held, "count" answers "ignored N", "unlock" answers
// "unlocked", "quit" ends it.
int runX11LockChild(int argc, char* argv[]);
