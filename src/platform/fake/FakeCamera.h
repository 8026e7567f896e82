// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/Camera.h"

#include <deque>

// A camera whose answers the test gives: starts wait in line until the test
// finishes them, stops are counted, frames are handed in by the test.
class FakeCamera final : public Camera {
public:
    void start() override {
        ++starts;
        pending.push_back(Request::start);
        running = true;
    }
    void stop() override {
        ++stops;
        pending.push_back(Request::stop);
        running = false;
    }

    // Answers the oldest start still waiting; stops before it are taken as done.
    void finishStart(StartResult result) {
        while (!pending.empty() && pending.front() == Request::stop)
            pending.pop_front();
        if (pending.empty())
            return;
        pending.pop_front();
        if (result == StartResult::noCamera)
            running = false;
        if (onStartResult)
            onStartResult(result);
    }
    bool hasDevice() const override { return device; }
    void deliver(const QImage& image) {
        if (onFrame)
            onFrame(image);
    }

    enum class Request { start, stop };
    std::deque<Request> pending;
    int starts = 0;
    int stops = 0;
    // What the device would be doing once every request so far is carried out.
    bool running = false;
    bool device = true;
};
