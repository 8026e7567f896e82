// SPDX-License-Identifier: GPL-3.0-or-later
#include <cstdlib>
#include <ctime>

// Day boundaries and time zones are part of what is tested: one fixed local
// zone with summer time makes the cases mean the same on every machine. It is
// set before main, so before Qt reads the zone.
namespace {
const bool fixedZone = [] {
    setenv("TZ", "Europe/Berlin", 1);
    tzset();
    return true;
}();
} // namespace
