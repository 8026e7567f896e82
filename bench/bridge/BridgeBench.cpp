// SPDX-License-Identifier: GPL-3.0-or-later
// The bridge under perl, as the app runs it, against an MPRIS player inside this process on a
// private bus:
//   propertyChangeToRecord  time from a player's PropertiesChanged to the record line (goal: p50 < 1 ms);
//                           the album changes, so the artwork key stays and the record is a small one
//   trackChangeToRecord     the same for a new title, whose record carries the 300 KB cover in base64
//   memory                  resident size of the bridge process after records with artwork (goal: < 10 MB)
//   idleBetweenTicks        CPU time and wake-ups of the bridge while nothing changes (goal: none)
// Run: build/bin/tobrin_bridge_bench  (the last one waits about 5 seconds by design).

#include "ChildProcess.h"
#include "DbusDaemon.h"
#include "TemporaryFolder.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <benchmark/benchmark.h>

#include <dirent.h>
#include <poll.h>
#include <systemd/sd-bus.h>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;
using tobrin::test::ChildProcess;

constexpr const char* objectPath = "/org/mpris/MediaPlayer2";

// A minimal player: just what the bridge reads.
class BenchPlayer final {
public:
    bool start(const std::string& address, const std::string& artUrl) {
        m_artUrl = artUrl;
        if (sd_bus_new(&m_bus) < 0 || sd_bus_set_address(m_bus, address.c_str()) < 0 ||
            sd_bus_set_bus_client(m_bus, 1) < 0 || sd_bus_start(m_bus) < 0)
            return false;
        static const sd_bus_vtable root[] = {
            SD_BUS_VTABLE_START(0),
            SD_BUS_PROPERTY("Identity", "s", &BenchPlayer::get, 0, SD_BUS_VTABLE_PROPERTY_CONST),
            SD_BUS_VTABLE_END,
        };
        static const sd_bus_vtable player[] = {
            SD_BUS_VTABLE_START(0),
            SD_BUS_PROPERTY("PlaybackStatus", "s", &BenchPlayer::get, 0, SD_BUS_VTABLE_PROPERTY_EMITS_CHANGE),
            SD_BUS_PROPERTY("Rate", "d", &BenchPlayer::get, 0, SD_BUS_VTABLE_PROPERTY_CONST),
            SD_BUS_PROPERTY("Metadata", "a{sv}", &BenchPlayer::get, 0, SD_BUS_VTABLE_PROPERTY_EMITS_CHANGE),
            SD_BUS_PROPERTY("Position", "x", &BenchPlayer::get, 0, SD_BUS_VTABLE_PROPERTY_EXPLICIT),
            SD_BUS_VTABLE_END,
        };
        return sd_bus_add_object_vtable(m_bus, nullptr, objectPath, "org.mpris.MediaPlayer2", root, this) >=
                   0 &&
               sd_bus_add_object_vtable(m_bus, nullptr, objectPath, "org.mpris.MediaPlayer2.Player", player,
                                        this) >= 0 &&
               sd_bus_request_name(m_bus, "org.mpris.MediaPlayer2.bench", 0) >= 0;
    }

    ~BenchPlayer() { sd_bus_flush_close_unref(m_bus); }

    void setTitle(std::string title) {
        m_title = std::move(title);
        metadataChanged();
    }
    void setAlbum(std::string album) {
        m_album = std::move(album);
        metadataChanged();
    }

    int fd() const { return sd_bus_get_fd(m_bus); }
    short events() const { return static_cast<short>(sd_bus_get_events(m_bus)); }
    void process() {
        while (sd_bus_process(m_bus, nullptr) > 0) {
        }
    }

private:
    void metadataChanged() {
        sd_bus_emit_properties_changed(m_bus, objectPath, "org.mpris.MediaPlayer2.Player", "Metadata",
                                       nullptr);
    }

    static int get(sd_bus*, const char*, const char*, const char* property, sd_bus_message* reply,
                   void* userdata, sd_bus_error*) {
        auto* self = static_cast<BenchPlayer*>(userdata);
        const std::string_view name = property;
        if (name == "Identity")
            return sd_bus_message_append(reply, "s", "Bench Player");
        if (name == "PlaybackStatus")
            return sd_bus_message_append(reply, "s", "Playing");
        if (name == "Rate")
            return sd_bus_message_append(reply, "d", 1.0);
        if (name == "Position")
            return sd_bus_message_append(reply, "x", int64_t{42'000'000});
        return sd_bus_message_append(reply, "a{sv}", 6, "mpris:trackid", "o",
                                     "/org/mpris/MediaPlayer2/Track/1", "xesam:title", "s",
                                     self->m_title.c_str(), "xesam:artist", "as", 1, "Bench Artist",
                                     "xesam:album", "s", self->m_album.c_str(), "mpris:length", "x",
                                     int64_t{240'000'000}, "mpris:artUrl", "s", self->m_artUrl.c_str());
    }

    sd_bus* m_bus = nullptr;
    std::string m_title = "start";
    std::string m_album = "album";
    std::string m_artUrl;
};

// The private bus, the player and the bridge, started once for all benchmarks.
struct Rig {
    tobrin::test::TemporaryFolder folder;
    tobrin::test::DbusDaemon bus;
    BenchPlayer player;
    ChildProcess bridge;
    bool ready = false;

    Rig() {
        // A cover of realistic size, in bytes that do not compress: what a player's JPEG looks like.
        std::string cover(size_t{300} * 1024, '\0');
        uint32_t state = 12345;
        for (char& c : cover) {
            state = state * 1103515245 + 12345;
            c = static_cast<char>(state >> 24);
        }
        ChildProcess::Options options;
        if (!folder.writeFile("cover.jpg", cover) || !bus.start() ||
            !player.start(bus.address(), "file://" + folder.filePath("cover.jpg")))
            return;
        options.environment.emplace_back("DBUS_SESSION_BUS_ADDRESS", bus.address());
        options.captureError = false;
        if (!bridge.start("/usr/bin/perl", {TOBRIN_BRIDGE_SCRIPT, TOBRIN_BRIDGE_LIBRARY}, options))
            return;
        ready = waitForLine(
            [](const std::string& line) { return line.find("Bench Player") != std::string::npos; });
    }

    // Serves the player's side of the bus while waiting for a record that matches.
    template <typename Match>
    bool waitForLine(Match match, std::chrono::milliseconds timeout = std::chrono::milliseconds(5000)) {
        const auto end = Clock::now() + timeout;
        for (;;) {
            player.process();
            while (auto line = bridge.readLine(std::chrono::milliseconds(0))) {
                if (match(*line))
                    return true;
            }
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count();
            if (left <= 0 || bridge.outputFd() < 0)
                return false;
            pollfd fds[2] = {{player.fd(), player.events(), 0}, {bridge.outputFd(), POLLIN, 0}};
            poll(fds, 2, static_cast<int>(left));
        }
    }

    static Rig& instance() {
        static Rig rig;
        return rig;
    }
};

long statusField(pid_t pid, const std::string& field) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind(field + ":", 0) == 0)
            return std::stol(line.substr(field.size() + 1));
    }
    return -1;
}

// Context switches summed over every thread: each one is a wake-up.
long contextSwitches(pid_t pid) {
    long total = 0;
    const std::string tasks = "/proc/" + std::to_string(pid) + "/task";
    DIR* folder = opendir(tasks.c_str());
    if (!folder)
        return -1;
    while (const dirent* entry = readdir(folder)) {
        if (entry->d_name[0] == '.')
            continue;
        std::ifstream status(tasks + "/" + entry->d_name + "/status");
        std::string line;
        while (std::getline(status, line)) {
            if (line.rfind("voluntary_ctxt_switches:", 0) == 0 ||
                line.rfind("nonvoluntary_ctxt_switches:", 0) == 0)
                total += std::stol(line.substr(line.find(':') + 1));
        }
    }
    closedir(folder);
    return total;
}

// User plus system time in clock ticks.
long cpuTicks(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    std::istringstream fields(text.substr(text.rfind(')') + 2));
    std::string field;
    long utime = 0;
    long stime = 0;
    for (int index = 3; fields >> field; ++index) {
        if (index == 14)
            utime = std::stol(field);
        if (index == 15) {
            stime = std::stol(field);
            break;
        }
    }
    return utime + stime;
}

// Changes one thing about the player per iteration and times the record that shows it.
template <typename Change> void measureChanges(benchmark::State& state, const char* field, Change change) {
    Rig& rig = Rig::instance();
    if (!rig.ready) {
        state.SkipWithError("the bridge did not start");
        return;
    }
    std::vector<double> samples;
    int counter = 0;
    for (auto _ : state) {
        const std::string value = "value " + std::to_string(++counter);
        const std::string needle = "\"" + std::string(field) + "\":\"" + value + "\"";
        const auto start = Clock::now();
        change(rig.player, value);
        if (!rig.waitForLine(
                [&](const std::string& line) { return line.find(needle) != std::string::npos; })) {
            state.SkipWithError("no record for the change");
            return;
        }
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        state.SetIterationTime(seconds);
        samples.push_back(seconds);
    }
    std::sort(samples.begin(), samples.end());
    const auto percentile = [&](double p) {
        return samples[std::min(samples.size() - 1,
                                static_cast<size_t>(p * static_cast<double>(samples.size())))] *
               1e6;
    };
    state.counters["p50_us"] = percentile(0.50);
    state.counters["p90_us"] = percentile(0.90);
    state.counters["p99_us"] = percentile(0.99);
}

void propertyChangeToRecord(benchmark::State& state) {
    measureChanges(state, "album",
                   [](BenchPlayer& player, std::string value) { player.setAlbum(std::move(value)); });
}
BENCHMARK(propertyChangeToRecord)->UseManualTime()->Iterations(2000)->Unit(benchmark::kMicrosecond);

void trackChangeToRecord(benchmark::State& state) {
    measureChanges(state, "title",
                   [](BenchPlayer& player, std::string value) { player.setTitle(std::move(value)); });
}
BENCHMARK(trackChangeToRecord)->UseManualTime()->Iterations(500)->Unit(benchmark::kMicrosecond);

void memory(benchmark::State& state) {
    Rig& rig = Rig::instance();
    if (!rig.ready) {
        state.SkipWithError("the bridge did not start");
        return;
    }
    for (auto _ : state) {
        // Every refresh sends the 300 KB cover again, the heaviest record there is.
        for (int i = 0; i < 20; ++i) {
            rig.bridge.writeLine("refresh");
            rig.waitForLine(
                [](const std::string& line) { return line.find("\"art\":") != std::string::npos; });
        }
    }
    // A perl that loads nothing, for comparison: the bridge's own share is the difference.
    ChildProcess plainPerl;
    ChildProcess::Options options;
    plainPerl.start("/usr/bin/perl", {"-e", "print qq(up\\n); <STDIN>"}, options);
    plainPerl.readLine(std::chrono::milliseconds(5000));
    state.counters["rss_kb"] = static_cast<double>(statusField(rig.bridge.pid(), "VmRSS"));
    state.counters["peak_rss_kb"] = static_cast<double>(statusField(rig.bridge.pid(), "VmHWM"));
    state.counters["perl_alone_rss_kb"] = static_cast<double>(statusField(plainPerl.pid(), "VmRSS"));
}
BENCHMARK(memory)->Iterations(1)->Unit(benchmark::kMillisecond);

void idleBetweenTicks(benchmark::State& state) {
    Rig& rig = Rig::instance();
    if (!rig.ready) {
        state.SkipWithError("the bridge did not start");
        return;
    }
    const pid_t pid = rig.bridge.pid();
    for (auto _ : state) {
        // Start right after a tick's record so the window holds no tick of its own.
        rig.waitForLine([](const std::string&) { return true; }, std::chrono::milliseconds(6000));
        rig.player.process();
        // Let the bridge finish writing and go back to sleep before counting.
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        const long switchesBefore = contextSwitches(pid);
        const long ticksBefore = cpuTicks(pid);
        std::this_thread::sleep_for(std::chrono::milliseconds(4000));
        state.counters["wakeups"] = static_cast<double>(contextSwitches(pid) - switchesBefore);
        state.counters["cpu_ms"] = static_cast<double>(cpuTicks(pid) - ticksBefore) * 1000.0 /
                                   static_cast<double>(sysconf(_SC_CLK_TCK));
    }
}
BENCHMARK(idleBetweenTicks)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
