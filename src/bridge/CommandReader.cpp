// SPDX-License-Identifier: GPL-3.0-or-later
#include "CommandReader.h"

#include "Command.h"

#include <array>
#include <cerrno>
#include <system_error>
#include <thread>

#include <poll.h>
#include <unistd.h>

namespace tobrin::bridge {

namespace {

// Runs on the detached reader thread and hands over pieces in input order. When input ends or read
// fails, it passes on the unterminated rest and then calls onEnd once.
void readLoop(int fd, const CommandReader::PieceHandler& onPiece, const CommandReader::EndHandler& onEnd) {
    LineSplitter splitter;
    std::array<char, 4096> buffer{};
    for (;;) {
        const ssize_t count = read(fd, buffer.data(), buffer.size());
        // A read cut short by a signal is retried rather than taken as the end of input.
        if (count < 0 && errno == EINTR)
            continue;
        if (count < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            // Someone left the descriptor non-blocking; wait for data instead of calling it an error.
            pollfd waiter{fd, POLLIN, 0};
            poll(&waiter, 1, -1);
            continue;
        }
        // A count of zero is end of input; any other read error also ends the loop.
        if (count <= 0)
            break;
        for (std::string& piece : splitter.feed({buffer.data(), static_cast<size_t>(count)}))
            onPiece(std::move(piece));
    }
    // Without this flush, a last command with no line feed would be lost.
    if (auto rest = splitter.finish())
        onPiece(std::move(*rest));
    onEnd();
}

} // namespace

bool CommandReader::start(int fd, PieceHandler onPiece, EndHandler onEnd) {
    try {
        // The std::thread constructor throws std::system_error when no thread can be started;
        // start() reports that as false.
        std::thread(readLoop, fd, std::move(onPiece), std::move(onEnd)).detach();
        return true;
    } catch (const std::system_error&) {
        return false;
    }
}

} // namespace tobrin::bridge
