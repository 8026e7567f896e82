// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <functional>
#include <optional>

#include <QString>

// The volume of an output device as a fraction of its normal volume (above
// 1.0 when amplified past it), and its mute switch.
struct AudioLevel {
    float volume = 0;
    bool muted = false;

    friend bool operator==(const AudioLevel&, const AudioLevel&) = default;
};

// The sound server's output devices as last reported. Devices are named by a
// stable identifier (PulseAudio's sink name); every read answers from what the
// server last said, so reads never wait.
class AudioOutput {
public:
    virtual ~AudioOutput() = default;

    // Connects to the sound server and keeps reconnecting while it is away.
    virtual void start() = 0;
    // The default output device, or nothing while the server has named none.
    virtual std::optional<QString> defaultDevice() const = 0;
    // A device's volume and mute state; nothing for a device the server does not list.
    virtual std::optional<AudioLevel> level(const QString& device) const = 0;
    // The device's description for people, or an empty text when it has none.
    virtual QString description(const QString& device) const = 0;
    virtual void setVolume(const QString& device, float volume) = 0;
    virtual void setMuted(const QString& device, bool muted) = 0;

    // Set once by the owner before start; called on the main thread.
    std::function<void()> onDefaultDeviceChanged;
    std::function<void(const QString& device)> onLevelChanged;
};
