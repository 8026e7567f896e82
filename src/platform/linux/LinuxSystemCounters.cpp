// SPDX-License-Identifier: GPL-3.0-or-later
#include "LinuxSystemCounters.h"

#include <cstring>

#include <QFile>

#include <ifaddrs.h>
#include <linux/if_link.h>
#include <netpacket/packet.h>
#include <sys/socket.h>
#include <sys/statvfs.h>

namespace {

QByteArray readSmallFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // At most 64 KiB is read; a file that cannot be opened gives an empty array, which the parsers
    // below then reject.
    return file.read(64 * 1024);
}

} // namespace

LinuxSystemCounters::LinuxSystemCounters(QString procRoot, QString disk)
    : m_procRoot(std::move(procRoot)), m_disk(QFile::encodeName(disk)) {}

std::optional<ProcessorTicks> LinuxSystemCounters::processor() const {
    const QByteArray stat = readSmallFile(m_procRoot + QStringLiteral("/stat"));
    const qsizetype end = stat.indexOf('\n');
    // simplified collapses the run of spaces after "cpu" so that split yields one field per
    // number.
    const QByteArray line = stat.left(end < 0 ? stat.size() : end).simplified();
    const QList<QByteArray> fields = line.split(' ');
    // "cpu user nice system idle iowait irq softirq steal ..."; guest time
    // is already inside user and nice.
    if (fields.size() < 5 || fields[0] != "cpu")
        return std::nullopt;
    // Only the first eight numbers are used; columns a kernel does not print stay zero, and at
    // least four are required.
    double values[8] = {};
    for (qsizetype i = 1; i < fields.size() && i <= 8; ++i) {
        bool ok = false;
        // Any field that is not an unsigned number rejects the whole reading.
        values[i - 1] = static_cast<double>(fields[i].toULongLong(&ok));
        if (!ok)
            return std::nullopt;
    }
    // busy is user, nice, system, irq, softirq and steal; idle is idle and iowait. For "cpu 100 5
    // 50 800 20 3 2 0" that is busy 160 and total 980.
    const double busy = values[0] + values[1] + values[2] + values[5] + values[6] + values[7];
    const double idle = values[3] + values[4];
    return ProcessorTicks{busy, busy + idle};
}

std::optional<MemoryBytes> LinuxSystemCounters::memory() const {
    const QByteArray meminfo = readSmallFile(m_procRoot + QStringLiteral("/meminfo"));
    std::optional<double> total;
    std::optional<double> available;
    for (const QByteArray& line : meminfo.split('\n')) {
        const QList<QByteArray> fields = line.simplified().split(' ');
        if (fields.size() < 2)
            continue;
        bool ok = false;
        // A line such as "MemTotal:  16303412 kB" splits into name, number and unit; the number is
        // in KiB, so it is multiplied by 1024.
        const double kibibytes = static_cast<double>(fields[1].toULongLong(&ok));
        if (!ok)
            continue;
        if (fields[0] == "MemTotal:")
            total = kibibytes * 1024;
        else if (fields[0] == "MemAvailable:")
            available = kibibytes * 1024;
    }
    if (!total || !available)
        return std::nullopt;
    // The max keeps the used amount from going below zero when available exceeds total.
    return MemoryBytes{std::max(*total - *available, 0.0), *total};
}

std::optional<DiskBytes> LinuxSystemCounters::disk() const {
    struct statvfs volume {};
    if (statvfs(m_disk.constData(), &volume) != 0)
        return std::nullopt;
    // f_blocks and f_bavail count in units of f_frsize, with f_bsize as the fallback when it is
    // zero; f_bavail excludes blocks reserved for root. With 4096-byte blocks and 1,000 available,
    // the free figure is 4,096,000 bytes.
    const double block = static_cast<double>(volume.f_frsize ? volume.f_frsize : volume.f_bsize);
    return DiskBytes{block * static_cast<double>(volume.f_bavail),
                     block * static_cast<double>(volume.f_blocks)};
}

bool LinuxSystemCounters::isPhysicalInterface(const char* name) {
    // A prefix match: "enp3s0", "eth0", "wlan0" and "wwan0" pass, while "lo", "tun0", "br0" and
    // "docker0" do not.
    for (const char* prefix : {"en", "eth", "wl", "ww"}) {
        if (std::strncmp(name, prefix, std::strlen(prefix)) == 0)
            return true;
    }
    return false;
}

std::optional<NetworkBytes> LinuxSystemCounters::network() const {
    ifaddrs* interfaces = nullptr;
    if (getifaddrs(&interfaces) != 0)
        return std::nullopt;
    NetworkBytes bytes;
    for (const ifaddrs* entry = interfaces; entry; entry = entry->ifa_next) {
        // Only AF_PACKET entries carry link statistics in ifa_data, and there is one per
        // interface, so each interface is counted once and its address entries are skipped.
        if (!entry->ifa_name || !entry->ifa_addr || entry->ifa_addr->sa_family != AF_PACKET ||
            !entry->ifa_data)
            continue;
        if (!isPhysicalInterface(entry->ifa_name))
            continue;
        const auto* stats = static_cast<const rtnl_link_stats*>(entry->ifa_data);
        // The counters are totals since the interface came up, summed over every matching
        // interface.
        bytes.received += stats->rx_bytes;
        bytes.sent += stats->tx_bytes;
    }
    // The list is freed on the only path that reaches this point after getifaddrs succeeded.
    freeifaddrs(interfaces);
    return bytes;
}
