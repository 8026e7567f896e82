// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/PlayerWindows.h"

// Asks the player over the session bus (org.mpris.MediaPlayer2.Raise),
// without waiting for an answer and without starting a player that is not running.
class MprisPlayerWindows final : public PlayerWindows {
public:
    void raise(const QString& busName) override;
};
