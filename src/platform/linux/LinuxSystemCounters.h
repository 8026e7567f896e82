// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/SystemCounters.h"

#include <QString>

// /proc/stat, /proc/meminfo, statvfs of the root folder, and the byte
// counters getifaddrs gives for the physical network interfaces (wired,
// wireless and mobile broadband; not loopback, tunnels or bridges).
class LinuxSystemCounters final : public SystemCounters {
public:
    explicit LinuxSystemCounters(QString procRoot = QStringLiteral("/proc"),
                                 QString disk = QStringLiteral("/"));

    std::optional<ProcessorTicks> processor() const override;
    std::optional<MemoryBytes> memory() const override;
    std::optional<DiskBytes> disk() const override;
    std::optional<NetworkBytes> network() const override;

    // Whether an interface of this name is a physical one.
    static bool isPhysicalInterface(const char* name);

private:
    QString m_procRoot;
    QByteArray m_disk;
};
