// SPDX-License-Identifier: GPL-3.0-or-later
#include "TemporaryFolder.h"
#include "platform/linux/LinuxSystemCounters.h"

#include <gtest/gtest.h>

namespace {

// Expected busy is user+nice+system+irq+softirq+steal = 100+20+30+6+7+8 = 171, and total adds idle
// 400 and iowait 50 for 621; the trailing zero fields and the cpu0 line add nothing. Memory used
// is MemTotal minus MemAvailable, from kB to bytes: (16384000 − 4096000) × 1024.
TEST(LinuxCounters, ReadsProcessorAndMemoryFromProc) {
    tobrin::test::TemporaryFolder proc;
    ASSERT_TRUE(proc.writeFile("stat", "cpu  100 20 30 400 50 6 7 8 0 0\ncpu0 1 2 3 4 5 6 7 8 0 0\n"));
    ASSERT_TRUE(proc.writeFile("meminfo", "MemTotal:       16384000 kB\nMemFree:         1000 kB\n"
                                          "MemAvailable:    4096000 kB\nBuffers: 5 kB\n"));
    // The second path feeds disk(): a real folder here, so the figures come from the filesystem
    // holding it, and a missing path in the next test.
    const LinuxSystemCounters counters(QString::fromStdString(proc.path()),
                                       QString::fromStdString(proc.path()));
    const std::optional<ProcessorTicks> ticks = counters.processor();
    ASSERT_TRUE(ticks);
    EXPECT_EQ(ticks->busy, 100 + 20 + 30 + 6 + 7 + 8);
    EXPECT_EQ(ticks->total, ticks->busy + 400 + 50);
    const std::optional<MemoryBytes> memory = counters.memory();
    ASSERT_TRUE(memory);
    EXPECT_EQ(memory->physical, 16384000.0 * 1024);
    EXPECT_EQ(memory->used, (16384000.0 - 4096000.0) * 1024);
    const std::optional<DiskBytes> disk = counters.disk();
    ASSERT_TRUE(disk);
    EXPECT_GT(disk->total, 0);
    EXPECT_LE(disk->available, disk->total);
}

// Each case breaks both files at once, and every reader must report nothing rather than a partial
// figure: a non-number among the ticks, no aggregate cpu line, a missing MemTotal or MemAvailable,
// or empty files.
TEST(LinuxCounters, MalformedOrMissingFilesGiveNothing) {
    const std::pair<const char*, const char*> cases[] = {
        {"cpu  1 2 x 4\n", "MemTotal: 100 kB\n"}, // a word among the ticks; no MemAvailable
        {"intr 1 2 3\n", "MemAvailable: 5 kB\n"}, // no cpu line; no MemTotal
        {"", ""},
    };
    for (const auto& [stat, meminfo] : cases) {
        tobrin::test::TemporaryFolder proc;
        ASSERT_TRUE(proc.writeFile("stat", stat));
        ASSERT_TRUE(proc.writeFile("meminfo", meminfo));
        // The "missing" path does not exist, so disk() has nothing to measure.
        const LinuxSystemCounters counters(QString::fromStdString(proc.path()),
                                           QString::fromStdString(proc.filePath("missing")));
        EXPECT_FALSE(counters.processor()) << stat;
        EXPECT_FALSE(counters.memory()) << meminfo;
        EXPECT_FALSE(counters.disk());
    }
}

// eth, en, wl and ww names count, including the short "en0". Loopback, tunnels, bridges, docker,
// virbr and veth pairs do not.
TEST(LinuxCounters, OnlyPhysicalInterfacesCount) {
    for (const char* name : {"eth0", "enp3s0", "wlan0", "wlp2s0", "wwan0", "en0"})
        EXPECT_TRUE(LinuxSystemCounters::isPhysicalInterface(name)) << name;
    for (const char* name : {"lo", "tun0", "utun3", "docker0", "br-1a2b", "virbr0", "veth12"})
        EXPECT_FALSE(LinuxSystemCounters::isPhysicalInterface(name)) << name;
    // The machine's own list is readable (it may hold no physical interface at all).
    EXPECT_TRUE(LinuxSystemCounters().network());
}

} // namespace
