// SPDX-License-Identifier: GPL-3.0-or-later
#include "Command.h"

#include "Text.h"

#include <array>
#include <utility>

namespace tobrin::bridge {

// Only an exact match on the trimmed text counts, so "Play" or "play now" falls through to the
// ignored default.
Command parseCommand(std::string_view piece) {
    // A piece cut inside a multi-byte character, or any other undecodable line, matches nothing.
    if (!isValidUtf8(piece))
        return {};
    const std::string_view text = trimWhitespace(piece);
    static constexpr std::array<std::pair<std::string_view, CommandKind>, 6> words{{
        {"toggle", CommandKind::toggle},
        {"play", CommandKind::play},
        {"pause", CommandKind::pause},
        {"next", CommandKind::next},
        {"prev", CommandKind::previous},
        {"refresh", CommandKind::refresh},
    }};
    for (const auto& [word, kind] : words) {
        if (text == word)
            return {kind, 0};
    }
    constexpr std::string_view seekPrefix = "seek ";
    // The space is part of the prefix: a bare "seek" matches neither the table nor this test and
    // is ignored.
    if (text.starts_with(seekPrefix))
        return {CommandKind::seek, parseLenientNumber(text.substr(seekPrefix.size()))};
    return {};
}

// Example: 600 bytes with no line feed give pieces of 255 and 255 bytes; the last 90 stay pending
// for the next feed or for finish().
std::vector<std::string> LineSplitter::feed(std::string_view bytes) {
    std::vector<std::string> pieces;
    for (const char c : bytes) {
        m_pending += c;
        if (c == '\n' || m_pending.size() >= maximumPiece) {
            pieces.push_back(std::move(m_pending));
            // A moved-from string is valid but unspecified, so it is cleared before the next byte
            // is appended.
            m_pending.clear();
        }
    }
    return pieces;
}

std::optional<std::string> LineSplitter::finish() {
    if (m_pending.empty())
        return std::nullopt;
    std::string rest = std::move(m_pending);
    m_pending.clear();
    return rest;
}

} // namespace tobrin::bridge
