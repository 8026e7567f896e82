// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <functional>

// Runs work off the main thread and hands its result back to the main
// thread. The work returns the step to run on the main thread afterwards;
// that step is never run on the worker.
class BackgroundTasks {
public:
    using MainThreadStep = std::function<void()>;

    virtual ~BackgroundTasks() = default;
    virtual void run(std::function<MainThreadStep()> work) = 0;
};
