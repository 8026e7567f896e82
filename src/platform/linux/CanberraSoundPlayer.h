// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/SoundPlayer.h"

#include <QString>

struct ca_context;

// Event sounds from the freedesktop sound theme; silent where no sound server runs.
class CanberraSoundPlayer final : public SoundPlayer {
public:
    // `identifier` names the application to the sound server.
    explicit CanberraSoundPlayer(const QString& identifier);
    ~CanberraSoundPlayer() override;
    CanberraSoundPlayer(const CanberraSoundPlayer&) = delete;
    CanberraSoundPlayer& operator=(const CanberraSoundPlayer&) = delete;

    void play(SystemSound sound) override;

    // The theme event that stands in for each named system sound.
    static const char* eventId(SystemSound sound);

private:
    ca_context* m_context = nullptr;
};
