// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/Camera.h"

// A machine without a camera: every start is answered "no camera".
class NullCamera final : public Camera {
public:
    void start() override {
        if (onStartResult)
            onStartResult(StartResult::noCamera);
    }
    void stop() override {}
    bool hasDevice() const override { return false; }
};
