#pragma once

#include "platform/ActiveWindowInfo.h"

class FakeActiveWindowInfo final : public ActiveWindowInfo {
public:
    bool isFullScreen() const override { return fullScreen; }
    bool fullScreen = false;
};
