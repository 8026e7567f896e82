// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// Brings a media player's window to the front.
class PlayerWindows {
public:
    virtual ~PlayerWindows() = default;
    // `busName` is a well-formed MPRIS bus name; a player that is gone is no error.
    virtual void raise(const QString& busName) = 0;
};
