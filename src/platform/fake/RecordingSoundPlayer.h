// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/SoundPlayer.h"

#include <vector>

class RecordingSoundPlayer final : public SoundPlayer {
public:
    // Keeps every requested sound in call order, repeats included, for tests to compare.
    void play(SystemSound sound) override { played.push_back(sound); }
    std::vector<SystemSound> played;
};
