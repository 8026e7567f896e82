// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/AudioOutput.h"
#include "platform/DownloadFolder.h"
#include "platform/PowerSource.h"
#include "platform/SystemCounters.h"

#include <map>
#include <vector>

// In-memory stand-ins for the system monitors' platform services. Each
// change a test makes is announced the way the real service would.

class FakePowerSource final : public PowerSource {
public:
    void start() override {
        // start() announces once straight away, whatever the reading, so the owner gets a first
        // onChange without any set().
        started = true;
        if (onChange)
            onChange();
    }
    std::optional<BatteryReading> battery() const override { return reading; }

    void set(std::optional<BatteryReading> next) {
        reading = next;
        // Before start() a set() changes the reading silently; the owner sees it only through
        // battery().
        if (started && onChange)
            onChange();
    }

    std::optional<BatteryReading> reading;
    bool started = false;
};

class FakeAudioOutput final : public AudioOutput {
public:
    struct Device {
        AudioLevel level;
        QString description;
    };
    struct Write {
        QString device;
        std::optional<float> volume;
        std::optional<bool> muted;
        // Each write carries exactly one of volume or muted, and the defaulted equality lets a
        // test compare whole write lists.
        friend bool operator==(const Write&, const Write&) = default;
    };

    void start() override { started = true; }
    std::optional<QString> defaultDevice() const override { return defaultName; }
    std::optional<AudioLevel> level(const QString& device) const override {
        const auto found = devices.find(device);
        return found == devices.end() ? std::nullopt : std::optional(found->second.level);
    }
    QString description(const QString& device) const override {
        const auto found = devices.find(device);
        return found == devices.end() ? QString() : found->second.description;
    }
    void setVolume(const QString& device, float volume) override {
        // The write is logged before the level changes and the callback runs; an unknown device is
        // created by the map lookup with a value-initialized level and an empty description.
        writes.push_back({device, volume, std::nullopt});
        devices[device].level.volume = volume;
        if (onLevelChanged)
            onLevelChanged(device);
    }
    void setMuted(const QString& device, bool muted) override {
        writes.push_back({device, std::nullopt, muted});
        devices[device].level.muted = muted;
        if (onLevelChanged)
            onLevelChanged(device);
    }

    // What the server would announce.
    void makeDefault(const QString& device) {
        defaultName = device;
        if (onDefaultDeviceChanged)
            onDefaultDeviceChanged();
    }
    // Unlike setVolume() and setMuted(), this records no write, so writes keeps only what the code
    // under test asked for.
    void change(const QString& device, AudioLevel level) {
        devices[device].level = level;
        if (onLevelChanged)
            onLevelChanged(device);
    }

    std::map<QString, Device> devices;
    std::optional<QString> defaultName;
    std::vector<Write> writes;
    bool started = false;
};

class FakeDownloadFolder final : public DownloadFolder {
public:
    QString path() const override { return QStringLiteral("/home/user/Downloads"); }
    std::optional<std::vector<QByteArray>> list() const override {
        if (!listable)
            return std::nullopt;
        std::vector<QByteArray> names;
        // Names come out in the map's key order, sorted bytewise, whatever order they were written
        // in.
        for (const auto& [name, size] : files)
            names.push_back(name);
        return names;
    }
    std::optional<qint64> size(const QByteArray& name) const override {
        const auto found = files.find(name);
        return found == files.end() ? std::nullopt : std::optional(found->second);
    }
    bool watch() override {
        // watching follows watchable, so a failed watch also leaves announce() silent.
        watching = watchable;
        return watchable;
    }
    void unwatch() override { watching = false; }

    // A file opened, written and closed under this name.
    void write(const QByteArray& name, qint64 size) {
        // The created event is sent while the size is still 0, so a listener calling size() then
        // sees an empty file; only the finished event comes with the full size.
        files[name] = 0;
        announce(FolderChange::created, name);
        files[name] = size;
        announce(FolderChange::finished, name);
    }
    void rename(const QByteArray& from, const QByteArray& to) {
        // A name not in files is created with size 0 by this lookup, so renaming a missing file
        // still produces an entry under the new name.
        files[to] = files[from];
        files.erase(from);
        // A rename is announced as the old name removed and the new one finished, with no created
        // event.
        announce(FolderChange::removed, from);
        announce(FolderChange::finished, to);
    }
    void announce(FolderChange change, const QByteArray& name) {
        // Changes are dropped while not watching, not queued for later.
        if (watching && onChange)
            onChange(change, name);
    }

    std::map<QByteArray, qint64> files;
    bool listable = true;
    bool watchable = true;
    bool watching = false;
};

class FakeSystemCounters final : public SystemCounters {
public:
    std::optional<ProcessorTicks> processor() const override { return ticks; }
    std::optional<MemoryBytes> memory() const override { return memoryBytes; }
    std::optional<DiskBytes> disk() const override { return diskBytes; }
    std::optional<NetworkBytes> network() const override { return net; }

    // Each counter stays nullopt until the test sets it, and is returned unchanged on every read.
    std::optional<ProcessorTicks> ticks;
    std::optional<MemoryBytes> memoryBytes;
    std::optional<DiskBytes> diskBytes;
    std::optional<NetworkBytes> net;
};
