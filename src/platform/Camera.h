// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <functional>

#include <QImage>

// The camera the mirror shows. Starting and stopping take a while on real
// devices, so both are asked for here and done in the background, in the order
// asked: a stop asked after a start takes effect after that start.
class Camera {
public:
    enum class StartResult { started, noCamera };

    virtual ~Camera() = default;

    // Whether the machine has any camera device at all: a cheap look that opens
    // nothing, so the mirror can say at once that there is none. True when unsure.
    virtual bool hasDevice() const { return true; }

    // Opens the default camera (the first time) and starts it. Every call is
    // answered once through onStartResult, in the order of the calls.
    virtual void start() = 0;
    // Stops the camera after every start asked for before; the device stays
    // opened for the next start.
    virtual void stop() = 0;

    // Set once by the owner; called on the main thread.
    std::function<void(StartResult)> onStartResult;
    // The newest picture while the camera runs, on the main thread. Frames that
    // come while the last one is still on its way are dropped, not queued. The
    // image may share the frame's memory, so it is only read.
    std::function<void(const QImage&)> onFrame;
};
