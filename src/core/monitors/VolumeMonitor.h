// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/AudioOutput.h"

#include <functional>

#include <QObject>
#include <QString>

// Follows the default output device: reports changes of its volume or mute
// state, and a switch to another device. Volume moves of 0.004 or less with
// an unchanged mute state are jitter and are not reported.
class VolumeMonitor final : public QObject {
    Q_OBJECT

public:
    static constexpr float jitter = 0.004f;

    explicit VolumeMonitor(AudioOutput& output, QObject* parent = nullptr);

    // The device followed; empty until the first default device is known.
    const QString& device() const { return m_device; }
    // Last volume seen, -1 before the first reading.
    float last() const { return m_last; }
    bool lastMuted() const { return m_lastMuted; }

    // Call once, after the callbacks are set.
    void start();
    // The followed device's description, or "Sound output" when it has none.
    QString deviceName() const;
    // What the followed device reports now; volume 0 and not muted when it cannot be read.
    AudioLevel current() const;
    // Puts a saved volume and mute state back on the followed device, writing
    // only what differs from it; the change comes back like any other.
    void restore(float volume, bool muted);

    std::function<void(float volume, bool muted)> onChange;
    std::function<void(const QString& name)> onDevice;

private:
    void attach();
    void changed();

    AudioOutput& m_output;
    QString m_device;
    float m_last = -1;
    bool m_lastMuted = false;
};
