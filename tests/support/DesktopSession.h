// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ChildProcess.h"

#include <string>

namespace tobrin::test {

class TemporaryFolder;

// How to start the program on a private X server as in a desktop session of its own: that
// display, `home` as its home with its settings and runtime folders inside, and the session bus
// at `busAddress`. Its output is not read.
ChildProcess::Options desktopOptions(const std::string& display, const TemporaryFolder& home,
                                     const std::string& busAddress);

} // namespace tobrin::test
