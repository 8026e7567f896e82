// SPDX-License-Identifier: GPL-3.0-or-later
#include "Record.h"

#include "Player.h"
#include "Text.h"

#include <cerrno>
#include <nlohmann/json.hpp>

#include <poll.h>
#include <unistd.h>

namespace tobrin::bridge {

// Joins title, artist and the artwork's byte length with '|', so ("Song", "Band", 1234) gives
// "Song|Band|1234"; the 24 extra bytes cover both separators plus the up to 20 digits a uint64_t
// can print.
std::string makeArtKey(std::string_view title, std::string_view artist, uint64_t artLength) {
    std::string key;
    key.reserve(title.size() + artist.size() + 24);
    key.append(title).append("|").append(artist).append("|").append(std::to_string(artLength));
    return key;
}

std::string formatRecord(const RecordFields& fields) {
    const Player* player = fields.player;
    const Metadata empty;
    // With no player the text fields come from a default-constructed Metadata, and elapsed, rate
    // and playing are all forced to 0 below.
    const Metadata& metadata = player ? player->metadata : empty;
    const bool playing = player && player->isPlaying();

    nlohmann::json record = nlohmann::json::object();
    record["title"] = metadata.title;
    record["artist"] = metadata.artist;
    record["album"] = metadata.album;
    record["duration"] = metadata.lengthSeconds ? nlohmann::json(*metadata.lengthSeconds) : nlohmann::json(0);
    record["elapsed"] = player ? nlohmann::json(fields.elapsedSeconds) : nlohmann::json(0);
    // Rate is 0 whenever nothing is playing; while playing, a player that reports no rate is sent
    // as 1.0.
    record["rate"] = playing ? nlohmann::json(player->rate.value_or(1.0)) : nlohmann::json(0);
    record["timestamp"] = fields.timestamp;
    record["artKey"] = fields.artKey;
    record["playing"] = playing ? 1 : 0;
    record["bundle"] = player ? player->busName : std::string();
    record["app"] = player ? player->identity : std::string();

    // Compact output with no ASCII escaping; the replace handler substitutes bad UTF-8 instead of
    // letting dump throw.
    std::string line = record.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    if (fields.art && !fields.art->empty()) {
        // Base64 needs no escaping; splicing it in spares a second multi-megabyte copy.
        line.pop_back();
        line += ",\"art\":\"";
        appendBase64(line, *fields.art);
        line += "\"}";
    }
    line += '\n';
    return line;
}

// A write that takes only part of the bytes drops that prefix and loops. On a non-blocking
// descriptor that would block, poll waits with no timeout until it can take more. Any other error
// returns false at once.
bool writeAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t count = write(fd, bytes.data(), bytes.size());
        if (count >= 0) {
            bytes.remove_prefix(static_cast<size_t>(count));
            continue;
        }
        if (errno == EINTR)
            continue;
        if (errno == EAGAIN || errno == EWOULDBLOCK) {
            pollfd waiter{fd, POLLOUT, 0};
            poll(&waiter, 1, -1);
            continue;
        }
        return false;
    }
    return true;
}

} // namespace tobrin::bridge
