// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Wall-clock instants are seconds since 1970-01-01 00:00 UTC. A double keeps
// sub-millisecond precision for the dates the program deals with and makes
// "seconds from now to then" a plain subtraction.
using Instant = double;

class Clock {
public:
    virtual ~Clock() = default;
    virtual Instant now() const = 0;
};
