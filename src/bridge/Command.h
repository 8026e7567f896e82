// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tobrin::bridge {

enum class CommandKind { ignored, play, pause, toggle, next, previous, seek, refresh };

struct Command {
    CommandKind kind = CommandKind::ignored;
    double seconds = 0; // only for seek
};

// One piece of standard input as the reader hands it over, line feed included when it had one.
Command parseCommand(std::string_view piece);

// Cuts standard input into pieces the way a 256-byte line buffer does: a piece ends after a line
// feed or when it holds 255 bytes, whichever comes first, so an over-long line becomes several
// commands instead of growing a buffer without bound.
class LineSplitter final {
public:
    static constexpr size_t maximumPiece = 255;

    std::vector<std::string> feed(std::string_view bytes);
    // The unterminated rest at end of input, if any.
    std::optional<std::string> finish();

private:
    std::string m_pending;
};

} // namespace tobrin::bridge
