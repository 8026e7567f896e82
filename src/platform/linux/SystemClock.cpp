// SPDX-License-Identifier: GPL-3.0-or-later
#include "SystemClock.h"

#include <chrono>

Instant SystemClock::now() const {
    using namespace std::chrono;
    return duration<double>(system_clock::now().time_since_epoch()).count();
}
