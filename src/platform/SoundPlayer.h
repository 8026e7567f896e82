// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Pure virtual: each player decides how these sounds are heard.
enum class SystemSound { Glass, Hero };

class SoundPlayer {
public:
    virtual ~SoundPlayer() = default;
    virtual void play(SystemSound sound) = 0;
};
