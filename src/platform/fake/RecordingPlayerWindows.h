// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/PlayerWindows.h"

#include <QStringList>

// Remembers which players were asked to come to the front.
class RecordingPlayerWindows final : public PlayerWindows {
public:
    void raise(const QString& busName) override { raised.append(busName); }

    QStringList raised;
};
