// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ChildProcess.h"

#include <string>

namespace tobrin::test {

class TemporaryFolder;

// How to start the program on a private X server as in a desktop session of its own: that
// display, `home` as its home with its settings and runtime folders inside, and the session bus
// at `busAddress`. Its output is not read.
// Settings in `home` as a returning user has them: a first start's hint would
// otherwise come up a moment in, under whatever the test looks at. Lines the
// test wrote stay. desktopOptions does this itself.
void markReturningUser(const TemporaryFolder& home);

ChildProcess::Options desktopOptions(const std::string& display, const TemporaryFolder& home,
                                     const std::string& busAddress);

} // namespace tobrin::test
