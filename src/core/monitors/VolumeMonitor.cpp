// SPDX-License-Identifier: GPL-3.0-or-later
#include "VolumeMonitor.h"

#include "platform/OutsideText.h"

#include <cmath>

VolumeMonitor::VolumeMonitor(AudioOutput& output, QObject* parent) : QObject(parent), m_output(output) {}

void VolumeMonitor::start() {
    // A change of default device re-runs attach, which returns early when the reported device is
    // the one already followed.
    m_output.onDefaultDeviceChanged = [this] { attach(); };
    // Only the followed device's changes matter.
    m_output.onLevelChanged = [this](const QString& device) {
        if (device == m_device)
            changed();
    };
    m_output.start();
    // The callbacks are set before the output starts so no early report is lost, and attach picks
    // up whatever default device is known at start.
    attach();
}

void VolumeMonitor::attach() {
    const std::optional<QString> device = m_output.defaultDevice();
    if (!device || *device == m_device)
        return;
    // The first device found, while m_device is still empty, is not announced through onDevice;
    // only later switches are.
    const bool isSwitch = !m_device.isEmpty();
    m_device = *device;
    if (isSwitch && onDevice)
        onDevice(deviceName());
    // The baseline comes from the new device, so its first change is compared against its own
    // level and not the previous device's.
    const AudioLevel level = current();
    m_last = level.volume;
    m_lastMuted = level.muted;
}

void VolumeMonitor::changed() {
    // A device the server does not list (yet, again) has no level to report;
    // reading it as silence would raise a false peek.
    const std::optional<AudioLevel> read = m_device.isEmpty() ? std::nullopt : m_output.level(m_device);
    if (!read)
        return;
    const AudioLevel level = *read;
    // With m_last 0.5 and the same mute state, a reading of 0.503 is dropped as jitter, while
    // 0.505 is reported and becomes the new baseline.
    if (std::fabs(level.volume - m_last) <= jitter && level.muted == m_lastMuted)
        return;
    m_last = level.volume;
    m_lastMuted = level.muted;
    if (onChange)
        onChange(level.volume, level.muted);
}

QString VolumeMonitor::deviceName() const {
    const QString name = OutsideText::clean(m_output.description(m_device)).trimmed();
    return name.isEmpty() ? QStringLiteral("Sound output") : name;
}

AudioLevel VolumeMonitor::current() const {
    if (m_device.isEmpty())
        return {};
    return m_output.level(m_device).value_or(AudioLevel{});
}

void VolumeMonitor::restore(float volume, bool muted) {
    if (m_device.isEmpty())
        return;
    const AudioLevel now = current();
    // Only the parts that differ are written; the resulting change comes back through
    // onLevelChanged and changed() like any other.
    if (std::fabs(now.volume - volume) > jitter)
        m_output.setVolume(m_device, volume);
    if (now.muted != muted)
        m_output.setMuted(m_device, muted);
}
