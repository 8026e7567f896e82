// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

namespace tobrin::test {

// The full path of a program on PATH (/usr/bin:/bin without one), or empty.
std::string onPath(const std::string& program);

} // namespace tobrin::test
