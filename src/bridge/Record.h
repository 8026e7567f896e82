// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace tobrin::bridge {

struct Player;

std::string makeArtKey(std::string_view title, std::string_view artist, uint64_t artLength);

struct RecordFields {
    const Player* player = nullptr; // none: nobody owns now playing
    double elapsedSeconds = 0;
    double timestamp = 0; // seconds since 1970, the instant elapsedSeconds was true
    std::string artKey;
    const std::string* art = nullptr; // raw artwork bytes to send, or none
};

// One compact JSON object and its line feed. Text that is not valid UTF-8 is repaired with U+FFFD so
// the record is never dropped.
std::string formatRecord(const RecordFields& fields);

// Writes everything or gives up on a hard error (the reader is gone); never leaves half a line
// behind because of a signal or a short write.
bool writeAll(int fd, std::string_view bytes);

} // namespace tobrin::bridge
