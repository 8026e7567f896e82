// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/Scheduler.h"

// Runs tasks on Qt timers of the thread that schedules them (the main thread).
class QtScheduler final : public Scheduler {
public:
    TaskHandle after(double seconds, std::function<void()> task) override;
    TaskHandle every(double seconds, std::function<void()> task) override;
};
