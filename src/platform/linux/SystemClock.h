// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/Clock.h"

class SystemClock final : public Clock {
public:
    Instant now() const override;
};
