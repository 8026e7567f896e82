// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/AudioOutput.h"
#include "platform/DownloadFolder.h"
#include "platform/PowerSource.h"
#include "platform/SystemCounters.h"

// What the models see when no system service was given to them (tests of
// other features): no battery, no sound server, no download folder, no counters.

class NullPowerSource final : public PowerSource {
public:
    // Reports one change right away, if a listener is set, so a model waiting for its first
    // reading updates once and then finds no battery.
    void start() override {
        if (onChange)
            onChange();
    }
    std::optional<BatteryReading> battery() const override { return std::nullopt; }
};

// Every query answers with nothing (an empty optional or an empty description), and volume and
// mute requests are dropped.
class NullAudioOutput final : public AudioOutput {
public:
    void start() override {}
    std::optional<QString> defaultDevice() const override { return std::nullopt; }
    std::optional<AudioLevel> level(const QString&) const override { return std::nullopt; }
    QString description(const QString&) const override { return {}; }
    void setVolume(const QString&, float) override {}
    void setMuted(const QString&, bool) override {}
};

// The path is empty, listing and sizes give empty optionals, and watch returns false, so the
// caller learns that no watching began.
class NullDownloadFolder final : public DownloadFolder {
public:
    QString path() const override { return {}; }
    std::optional<std::vector<QByteArray>> list() const override { return std::nullopt; }
    std::optional<qint64> size(const QByteArray&) const override { return std::nullopt; }
    bool watch() override { return false; }
    void unwatch() override {}
};

// Every counter is an empty optional, so each reading must be treated as unavailable.
class NullSystemCounters final : public SystemCounters {
public:
    std::optional<ProcessorTicks> processor() const override { return std::nullopt; }
    std::optional<MemoryBytes> memory() const override { return std::nullopt; }
    std::optional<DiskBytes> disk() const override { return std::nullopt; }
    std::optional<NetworkBytes> network() const override { return std::nullopt; }
};
