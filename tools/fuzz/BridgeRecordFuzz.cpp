// SPDX-License-Identifier: GPL-3.0-or-later
// libFuzzer target for the bridge's way from a player's properties to a record: the bytes
// describe a PropertiesChanged dictionary (which keys, of which D-Bus types, with which
// values), built into a real sd-bus message and read the way the bridge reads a player's.
// The record made from the result must be one line of valid JSON, whatever the player sent.
#include "Artwork.h"
#include "Player.h"
#include "Record.h"

#include <cstdint>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include <sys/socket.h>
#include <systemd/sd-bus.h>
#include <unistd.h>

namespace {

using namespace tobrin::bridge;

// Consumes the fuzzer's bytes front to back; runs dry into zeros and empty strings.
struct Bytes {
    const std::uint8_t* data;
    std::size_t size;
    std::uint8_t next() {
        if (size == 0)
            return 0;
        --size;
        return *data++;
    }
    std::string text() {
        const std::size_t length = std::min<std::size_t>(next(), size);
        std::string out(reinterpret_cast<const char*>(data), length);
        data += length;
        size -= length;
        // sd-bus refuses strings with a NUL or invalid UTF-8 on its own; keep what it takes.
        for (char& c : out)
            if (c == 0)
                c = ' ';
        return out;
    }
};

const char* const keys[] = {"xesam:title",  "xesam:artist", "xesam:album", "mpris:trackid",
                            "mpris:artUrl", "mpris:length", "xesam:url",   "junk"};

void appendValue(sd_bus_message* m, Bytes& in) {
    switch (in.next() % 8) {
    case 0: {
        const std::string s = in.text();
        sd_bus_message_append(m, "v", "s", s.c_str());
        break;
    }
    case 1: {
        sd_bus_message_open_container(m, 'v', "as");
        sd_bus_message_open_container(m, 'a', "s");
        for (int n = in.next() % 4; n > 0; --n) {
            const std::string s = in.text();
            sd_bus_message_append(m, "s", s.c_str());
        }
        sd_bus_message_close_container(m);
        sd_bus_message_close_container(m);
        break;
    }
    case 2:
        sd_bus_message_append(m, "v", "x", static_cast<int64_t>(in.next()) << (in.next() % 64));
        break;
    case 3: {
        double value = 0;
        for (unsigned i = 0; i < sizeof value; ++i)
            reinterpret_cast<std::uint8_t*>(&value)[i] = in.next();
        sd_bus_message_append(m, "v", "d", value);
        break;
    }
    case 4:
        sd_bus_message_append(m, "v", "o", in.next() % 2 ? "/org/mpris/MediaPlayer2/Track/1" : "/");
        break;
    case 5: {
        const std::string s = in.text();
        sd_bus_message_open_container(m, 'v', "ay");
        sd_bus_message_append_array(m, 'y', s.data(), s.size());
        sd_bus_message_close_container(m);
        break;
    }
    case 6:
        sd_bus_message_append(m, "v", "u", static_cast<uint32_t>(in.next()) * 1000003u);
        break;
    default:
        sd_bus_message_append(m, "v", "b", in.next() % 2);
        break;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static sd_bus* bus = [] {
        // A bus on one end of a socket pair is enough to make messages with; nothing is sent.
        int ends[2];
        if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0)
            std::abort();
        sd_bus* made = nullptr;
        if (sd_bus_new(&made) < 0 || sd_bus_set_fd(made, ends[0], ends[0]) < 0 || sd_bus_start(made) < 0)
            std::abort();
        return made;
    }();
    Bytes in{data, size};
    sd_bus_message* m = nullptr;
    if (sd_bus_message_new_signal(bus, &m, "/org/mpris/MediaPlayer2", "org.freedesktop.DBus.Properties",
                                  "PropertiesChanged") < 0)
        std::abort();
    sd_bus_message_open_container(m, 'a', "{sv}");
    sd_bus_message_open_container(m, 'e', "sv");
    sd_bus_message_append(m, "s", "Metadata");
    sd_bus_message_open_container(m, 'v', "a{sv}");
    sd_bus_message_open_container(m, 'a', "{sv}");
    for (int n = in.next() % 8; n > 0; --n) {
        sd_bus_message_open_container(m, 'e', "sv");
        sd_bus_message_append(m, "s", keys[in.next() % 8]);
        appendValue(m, in);
        sd_bus_message_close_container(m);
    }
    sd_bus_message_close_container(m);
    sd_bus_message_close_container(m);
    sd_bus_message_close_container(m);
    for (const char* name : {"PlaybackStatus", "Rate", "Position"}) {
        sd_bus_message_open_container(m, 'e', "sv");
        sd_bus_message_append(m, "s", name);
        appendValue(m, in);
        sd_bus_message_close_container(m);
    }
    sd_bus_message_close_container(m);
    if (sd_bus_message_seal(m, 1, 0) < 0 || sd_bus_message_rewind(m, 1) < 0) {
        sd_bus_message_unref(m);
        return 0;
    }

    Player player;
    player.busName = "org.mpris.MediaPlayer2.fuzz";
    uint64_t sequence = 0;
    PropertyChanges changes;
    applyPlayerProperties(m, player, sequence, changes);
    sd_bus_message_unref(m);

    const std::string art = in.text();
    RecordFields fields;
    fields.player = &player;
    fields.elapsedSeconds = player.positionSecondsAt(std::chrono::steady_clock::now());
    fields.artKey = makeArtKey(player.metadata.title, player.metadata.artist, art.size());
    fields.art = art.empty() ? nullptr : &art;
    const std::string record = formatRecord(fields);
    if (record.empty() || record.back() != '\n' || record.find('\n') != record.size() - 1)
        std::abort();
    if (!nlohmann::json::accept(record))
        std::abort();
    // The artwork address is taken apart on the same path.
    locateArtwork(player.metadata.artUrl);
    decodeDataUrl(player.metadata.artUrl);
    return 0;
}
