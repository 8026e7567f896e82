// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <functional>
#include <string>

namespace tobrin::bridge {

// Blocks in read(2) on standard input on its own thread, whatever standard input is (a pipe, a
// terminal, a file or /dev/null), and reports each piece and the end of input through callbacks
// that must be safe to call from that thread.
class CommandReader final {
public:
    using PieceHandler = std::function<void(std::string piece)>;
    using EndHandler = std::function<void()>;

    // The thread is detached: it may sit in read(2) until the process ends.
    static bool start(int fd, PieceHandler onPiece, EndHandler onEnd);
};

} // namespace tobrin::bridge
