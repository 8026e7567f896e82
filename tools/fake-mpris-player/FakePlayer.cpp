// SPDX-License-Identifier: GPL-3.0-or-later
#include "FakePlayer.h"

#include "Png.h"

#include <cerrno>
#include <charconv>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <fcntl.h>
#include <poll.h>
#include <sys/signalfd.h>
#include <unistd.h>

namespace {

// Every interface is exported at this one object path, so the root and player vtables, the Seeked
// signal and each PropertiesChanged all name it.
constexpr const char* objectPath = "/org/mpris/MediaPlayer2";
constexpr const char* rootInterface = "org.mpris.MediaPlayer2";
constexpr const char* playerInterface = "org.mpris.MediaPlayer2.Player";

// Recovers the player from the userdata pointer that connect hands to sd_bus_add_object_vtable as
// this; every static bus callback goes through it.
FakePlayer* self(void* userdata) {
    return static_cast<FakePlayer*>(userdata);
}

// std::to_chars without a precision gives the shortest text that reads back as the same double, so
// 1.5 becomes "1.5" and 0.25 becomes "0.25" in the "set" reports.
std::string formatNumber(double value) {
    char buffer[64];
    const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value);
    return error == std::errc() ? std::string(buffer, end) : std::string("nan");
}

// The whole text must be consumed, so "3x", "3 " and an empty argument all give nullopt;
// from_chars also rejects leading spaces or a plus sign, while "-2" and "2.5" parse.
std::optional<double> parseNumber(std::string_view text) {
    double value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

// Turns \xHH and \\ escapes into bytes so a test can ask for text that is not UTF-8.
std::string unescape(std::string_view text) {
    // Example: the characters a\x41\\b become the bytes a, A, a single backslash and b; an escape
    // like \xZZ that is not two hex digits keeps its backslash and lets the following characters
    // through unchanged.
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\\' && i + 1 < text.size() && text[i + 1] == '\\') {
            out += '\\';
            ++i;
        } else if (text[i] == '\\' && i + 3 < text.size() && text[i + 1] == 'x') {
            unsigned value = 0;
            const auto [end, error] = std::from_chars(text.data() + i + 2, text.data() + i + 4, value, 16);
            if (error != std::errc() || end != text.data() + i + 4) {
                out += text[i];
                continue;
            }
            out += static_cast<char>(value);
            i += 3;
        } else {
            out += text[i];
        }
    }
    return out;
}

// Splits on every semicolon and keeps empty pieces, so "A;B;" gives three artists "A", "B" and "",
// and an empty text gives one empty artist, never an empty list.
std::vector<std::string> splitArtists(std::string_view text) {
    std::vector<std::string> artists;
    size_t start = 0;
    for (;;) {
        const size_t end = text.find(';', start);
        // When no semicolon is left, end is npos and substr clamps the count, so the last piece
        // runs to the end of the text.
        artists.emplace_back(text.substr(start, end - start));
        if (end == std::string_view::npos)
            break;
        start = end + 1;
    }
    return artists;
}

// Appends one {sv} dictionary entry holding key and a variant of the given signature; each step
// runs only while the previous one succeeded, so the first negative error is returned and the
// remaining containers are left open.
int appendEntry(sd_bus_message* reply, const char* key, const char* signature, auto&&... values) {
    int result = sd_bus_message_open_container(reply, SD_BUS_TYPE_DICT_ENTRY, "sv");
    if (result >= 0)
        result = sd_bus_message_append(reply, "s", key);
    if (result >= 0)
        result = sd_bus_message_open_container(reply, SD_BUS_TYPE_VARIANT, signature);
    if (result >= 0)
        result = sd_bus_message_append(reply, signature, values...);
    if (result >= 0)
        result = sd_bus_message_close_container(reply);
    if (result >= 0)
        result = sd_bus_message_close_container(reply);
    return result;
}

constexpr char base64Alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Reserves four characters for each started group of three bytes, e.g. 5 bytes give (5 + 2) / 3 *
// 4 = 8 characters.
std::string base64(std::string_view bytes) {
    std::string out;
    out.reserve((bytes.size() + 2) / 3 * 4);
    size_t i = 0;
    const auto at = [&](size_t index) {
        return static_cast<uint32_t>(static_cast<unsigned char>(bytes[index]));
    };
    // Each full group of three bytes is packed into 24 bits and read out as four 6-bit indexes,
    // most significant first.
    for (; i + 3 <= bytes.size(); i += 3) {
        const uint32_t triple = (at(i) << 16) | (at(i + 1) << 8) | at(i + 2);
        for (int shift = 18; shift >= 0; shift -= 6)
            out += base64Alphabet[(triple >> shift) & 0x3F];
    }
    // One or two bytes remain. For "ab" the packed value is 0x616200, whose indexes 24, 22 and 8
    // give "YWI" followed by one '='; a single leftover byte gets two '=' instead.
    if (i < bytes.size()) {
        const bool two = i + 1 < bytes.size();
        const uint32_t triple = (at(i) << 16) | (two ? at(i + 1) << 8 : 0);
        out += base64Alphabet[(triple >> 18) & 0x3F];
        out += base64Alphabet[(triple >> 12) & 0x3F];
        out += two ? base64Alphabet[(triple >> 6) & 0x3F] : '=';
        out += '=';
    }
    return out;
}

// Reads the file in 64 KiB chunks until fread returns 0; only a failed open gives nullopt, so an
// empty file gives an empty string.
std::optional<std::string> readWholeFile(const std::string& path) {
    FILE* file = std::fopen(path.c_str(), "rb");
    if (!file)
        return std::nullopt;
    std::string bytes;
    char buffer[65536];
    size_t count = 0;
    while ((count = std::fread(buffer, 1, sizeof buffer, file)) > 0)
        bytes.append(buffer, count);
    std::fclose(file);
    return bytes;
}

std::string repeated(std::string_view unit, size_t count) {
    std::string out;
    out.reserve(unit.size() * count);
    for (size_t i = 0; i < count; ++i)
        out += unit;
    return out;
}

} // namespace

// Track 1 is set up first so that all defaults exist; the options then override single fields, and
// the start position is converted from seconds to microseconds without emitting Seeked, since the
// bus is not connected yet.
FakePlayer::FakePlayer(FakePlayerOptions options) : m_options(std::move(options)) {
    m_busName = "org.mpris.MediaPlayer2." + m_options.nameSuffix;
    m_identity = m_options.identity;
    m_status = m_options.status;
    changeTrack(1);
    if (m_options.title)
        m_title = *m_options.title;
    if (m_options.artist)
        m_artists = splitArtists(*m_options.artist);
    if (m_options.album)
        m_album = *m_options.album;
    if (m_options.lengthSeconds)
        m_lengthSeconds = *m_options.lengthSeconds;
    if (m_options.noArt)
        m_artMode = ArtMode::None;
    if (m_options.artUrl) {
        m_artMode = ArtMode::Url;
        m_artUrl = *m_options.artUrl;
    }
    setPosition(static_cast<int64_t>(m_options.positionSeconds * 1e6), false);
}

// Removes the artwork folder before releasing the bus; sd_bus_flush_close_unref first writes out
// any messages still queued.
FakePlayer::~FakePlayer() {
    cleanUp();
    sd_bus_flush_close_unref(m_bus);
}

// The table is a function-local static because sd-bus keeps pointing at it after registration.
// Root methods go to onRootMethod and all properties to getProperty, which picks the value by
// name; CONST properties never emit PropertiesChanged while EMITS_CHANGE ones do when emitChanged
// names them.
const sd_bus_vtable* FakePlayer::rootVtable() {
    static const sd_bus_vtable vtable[] = {
        SD_BUS_VTABLE_START(0),
        SD_BUS_METHOD("Raise", "", "", &FakePlayer::onRootMethod, SD_BUS_VTABLE_UNPRIVILEGED),
        SD_BUS_METHOD("Quit", "", "", &FakePlayer::onRootMethod, SD_BUS_VTABLE_UNPRIVILEGED),
        SD_BUS_PROPERTY("CanQuit", "b", &FakePlayer::getProperty, 0, SD_BUS_VTABLE_PROPERTY_CONST),
        SD_BUS_PROPERTY("CanRaise", "b", &FakePlayer::getProperty, 0, SD_BUS_VTABLE_PROPERTY_CONST),
        SD_BUS_PROPERTY("HasTrackList", "b", &FakePlayer::getProperty, 0, SD_BUS_VTABLE_PROPERTY_CONST),
        SD_BUS_PROPERTY("Identity", "s", &FakePlayer::getProperty, 0, SD_BUS_VTABLE_PROPERTY_EMITS_CHANGE),
        SD_BUS_PROPERTY("SupportedUriSchemes", "as", &FakePlayer::getProperty, 0,
                        SD_BUS_VTABLE_PROPERTY_CONST),
        SD_BUS_PROPERTY("SupportedMimeTypes", "as", &FakePlayer::getProperty, 0,
                        SD_BUS_VTABLE_PROPERTY_CONST),
        SD_BUS_VTABLE_END,
    };
    return vtable;
}

// All methods share onMethod, which dispatches on the member name. The writable properties are
// marked UNPRIVILEGED so that any client on the session bus may set them through setProperty.
const sd_bus_vtable* FakePlayer::playerVtable() {
    static const sd_bus_vtable vtable[] = {
        SD_BUS_VTABLE_START(0),
        SD_BUS_METHOD("Next", "", "", &FakePlayer::onMethod, SD_BUS_VTABLE_UNPRIVILEGED),
        SD_BUS_METHOD("Previous", "", "", &FakePlayer::onMethod, SD_BUS_VTABLE_UNPRIVILEGED),
        SD_BUS_METHOD("Pause", "", "", &FakePlayer::onMethod, SD_BUS_VTABLE_UNPRIVILEGED),
        SD_BUS_METHOD("PlayPause", "", "", &FakePlayer::onMethod, SD_BUS_VTABLE_UNPRIVILEGED),
        SD_BUS_METHOD("Stop", "", "", &FakePlayer::onMethod, SD_BUS_VTABLE_UNPRIVILEGED),
        SD_BUS_METHOD("Play", "", "", &FakePlayer::onMethod, SD_BUS_VTABLE_UNPRIVILEGED),
        SD_BUS_METHOD("Seek", "x", "", &FakePlayer::onMethod, SD_BUS_VTABLE_UNPRIVILEGED),
        SD_BUS_METHOD("SetPosition", "ox", "", &FakePlayer::onMethod, SD_BUS_VTABLE_UNPRIVILEGED),
        SD_BUS_METHOD("OpenUri", "s", "", &FakePlayer::onMethod, SD_BUS_VTABLE_UNPRIVILEGED),
        SD_BUS_SIGNAL("Seeked", "x", 0),
        SD_BUS_PROPERTY("PlaybackStatus", "s", &FakePlayer::getProperty, 0,
                        SD_BUS_VTABLE_PROPERTY_EMITS_CHANGE),
        SD_BUS_WRITABLE_PROPERTY("LoopStatus", "s", &FakePlayer::getProperty, &FakePlayer::setProperty, 0,
                                 SD_BUS_VTABLE_PROPERTY_EMITS_CHANGE | SD_BUS_VTABLE_UNPRIVILEGED),
        SD_BUS_WRITABLE_PROPERTY("Rate", "d", &FakePlayer::getProperty, &FakePlayer::setProperty, 0,
                                 SD_BUS_VTABLE_PROPERTY_EMITS_CHANGE | SD_BUS_VTABLE_UNPRIVILEGED),
        SD_BUS_WRITABLE_PROPERTY("Shuffle", "b", &FakePlayer::getProperty, &FakePlayer::setProperty, 0,
                                 SD_BUS_VTABLE_PROPERTY_EMITS_CHANGE | SD_BUS_VTABLE_UNPRIVILEGED),
        SD_BUS_PROPERTY("Metadata", "a{sv}", &FakePlayer::getProperty, 0,
                        SD_BUS_VTABLE_PROPERTY_EMITS_CHANGE),
        SD_BUS_WRITABLE_PROPERTY("Volume", "d", &FakePlayer::getProperty, &FakePlayer::setProperty, 0,
                                 SD_BUS_VTABLE_PROPERTY_EMITS_CHANGE | SD_BUS_VTABLE_UNPRIVILEGED),
        // Position changes all the time; MPRIS players announce jumps with Seeked instead.
        SD_BUS_PROPERTY("Position", "x", &FakePlayer::getProperty, 0, SD_BUS_VTABLE_PROPERTY_EXPLICIT),
        SD_BUS_PROPERTY("MinimumRate", "d", &FakePlayer::getProperty, 0, SD_BUS_VTABLE_PROPERTY_CONST),
        SD_BUS_PROPERTY("MaximumRate", "d", &FakePlayer::getProperty, 0, SD_BUS_VTABLE_PROPERTY_CONST),
        SD_BUS_PROPERTY("CanGoNext", "b", &FakePlayer::getProperty, 0, SD_BUS_VTABLE_PROPERTY_CONST),
        SD_BUS_PROPERTY("CanGoPrevious", "b", &FakePlayer::getProperty, 0, SD_BUS_VTABLE_PROPERTY_CONST),
        SD_BUS_PROPERTY("CanPlay", "b", &FakePlayer::getProperty, 0, SD_BUS_VTABLE_PROPERTY_CONST),
        SD_BUS_PROPERTY("CanPause", "b", &FakePlayer::getProperty, 0, SD_BUS_VTABLE_PROPERTY_CONST),
        SD_BUS_PROPERTY("CanSeek", "b", &FakePlayer::getProperty, 0, SD_BUS_VTABLE_PROPERTY_CONST),
        SD_BUS_PROPERTY("CanControl", "b", &FakePlayer::getProperty, 0, SD_BUS_VTABLE_PROPERTY_CONST),
        SD_BUS_VTABLE_END,
    };
    return vtable;
}

// The artwork folder is made before the bus, so a failure on the bus side still leaves m_folder
// set for cleanUp to remove.
bool FakePlayer::connect() {
    const char* base = std::getenv("TMPDIR");
    // mkdtemp rewrites the trailing XXXXXX in place, which is why folder.data() is passed and the
    // string is stored only afterwards.
    std::string folder = std::string(base && *base ? base : "/tmp") + "/fake-mpris-player-XXXXXX";
    if (!mkdtemp(folder.data())) {
        std::fprintf(stderr, "fake-mpris-player: cannot create a folder for artwork: %s\n",
                     std::strerror(errno));
        return false;
    }
    m_folder = folder;
    // Each step runs only if the previous succeeded; the name is requested last, so a client that
    // sees the name appear can already find both interfaces on the object.
    int result = sd_bus_open_user(&m_bus);
    if (result >= 0)
        result = sd_bus_add_object_vtable(m_bus, nullptr, objectPath, rootInterface, rootVtable(), this);
    if (result >= 0)
        result = sd_bus_add_object_vtable(m_bus, nullptr, objectPath, playerInterface, playerVtable(), this);
    if (result >= 0)
        result = sd_bus_request_name(m_bus, m_busName.c_str(), 0);
    if (result < 0) {
        std::fprintf(stderr, "fake-mpris-player: cannot own %s on the session bus: %s\n", m_busName.c_str(),
                     std::strerror(-result));
        return false;
    }
    return true;
}

// Prints "ready <name>" only after the bus name is owned, so a driver that waits for that line can
// talk to the player at once.
int FakePlayer::run() {
    if (!connect())
        return 1;
    report("ready " + m_busName);

    // The termination signals are blocked and read through a signalfd instead of handled, so they
    // only end the loop and cleanUp still runs at its end.
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGTERM);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGHUP);
    sigprocmask(SIG_BLOCK, &signals, nullptr);
    const int signalFd = signalfd(-1, &signals, SFD_CLOEXEC);
    // With SIGPIPE ignored, a write to a closed stdout makes report fail quietly instead of
    // killing the process.
    std::signal(SIGPIPE, SIG_IGN);

    // Commands are read only when the options ask for them; otherwise the stdin slot gets fd -1,
    // which poll skips.
    bool inputOpen = m_options.readCommands;
    std::string pending;
    while (!m_quit) {
        // A hung player neither reads nor answers: calls pile up unread, as with a frozen process.
        if (!m_hung) {
            // sd-bus may already hold messages it has read; they must all be dispatched before
            // sleeping, as poll would not wake for data that is no longer on the socket. A Quit
            // handled here stops the loop without waiting.
            while (sd_bus_process(m_bus, nullptr) > 0) {
                if (m_quit)
                    break;
            }
            if (m_quit)
                break;
        }
        // The third slot stays at fd -1 while hung, so the bus socket is not watched and incoming
        // calls wait unread.
        pollfd fds[3] = {{signalFd, POLLIN, 0}, {inputOpen ? STDIN_FILENO : -1, POLLIN, 0}, {-1, 0, 0}};
        int timeout = -1;
        if (!m_hung) {
            fds[2] = {sd_bus_get_fd(m_bus), static_cast<short>(sd_bus_get_events(m_bus)), 0};
            uint64_t until = 0;
            // sd-bus reports its deadline in CLOCK_MONOTONIC microseconds; the wait is rounded up
            // to whole milliseconds, e.g. 1500 µs left gives (1500 + 999) / 1000 = 2 ms, so poll
            // never wakes just before the deadline.
            if (sd_bus_get_timeout(m_bus, &until) > 0 && until != UINT64_MAX) {
                timespec now{};
                clock_gettime(CLOCK_MONOTONIC, &now);
                const uint64_t nowMicroseconds =
                    static_cast<uint64_t>(now.tv_sec) * 1'000'000 + static_cast<uint64_t>(now.tv_nsec) / 1000;
                timeout =
                    until > nowMicroseconds ? static_cast<int>((until - nowMicroseconds + 999) / 1000) : 0;
            }
        }
        // A pending flood step shortens the wait to its own deadline, so flood titles keep their
        // rate even when nothing arrives on the bus or stdin.
        const int floodWait = floodTimeout();
        if (floodWait >= 0 && (timeout < 0 || floodWait < timeout))
            timeout = floodWait;
        if (poll(fds, 3, timeout) < 0 && errno != EINTR)
            break;
        // The flood is stepped before the signal check so that a step that is due is still sent
        // when a signal ends the loop in the same pass.
        if (m_floodLeft > 0 && floodTimeout() == 0)
            floodStep();
        if (fds[0].revents & POLLIN)
            break;
        // POLLHUP and POLLERR also lead to a read, which then returns 0 or an error and ends the
        // loop; an interrupted read goes on with the data already pending.
        if (inputOpen && (fds[1].revents & (POLLIN | POLLHUP | POLLERR))) {
            char buffer[4096];
            const ssize_t count = read(STDIN_FILENO, buffer, sizeof buffer);
            if (count <= 0 && !(count < 0 && errno == EINTR)) {
                // Whoever drove us is gone; a player nobody controls would linger for ever.
                break;
            }
            if (count > 0)
                pending.append(buffer, static_cast<size_t>(count));
            // Only complete lines are handled; a partial line stays in pending until the rest
            // arrives with a later read.
            size_t newline = 0;
            while ((newline = pending.find('\n')) != std::string::npos) {
                const std::string line = pending.substr(0, newline);
                pending.erase(0, newline + 1);
                handleLine(line);
            }
        }
    }
    // cleanUp runs here as well as in the destructor; it clears m_folder, so the second call
    // returns at once.
    close(signalFd);
    cleanUp();
    return 0;
}

// The suffix counter carries over between calls, so "names 2" then "names 1" claim .n1, .n2 and
// .n3. The loop stops at the first name that cannot be requested, and names already claimed stay
// owned.
bool FakePlayer::claimNames(int count) {
    for (int i = 0; i < count; ++i) {
        const std::string name = m_busName + ".n" + std::to_string(++m_extraNames);
        if (sd_bus_request_name(m_bus, name.c_str(), 0) < 0)
            return false;
    }
    return true;
}

// Returns -1 when no flood runs, 0 when a step is due, otherwise the milliseconds left rounded up,
// so poll wakes at or just after the step.
int FakePlayer::floodTimeout() const {
    if (m_floodLeft <= 0)
        return -1;
    const auto left = m_floodNext - std::chrono::steady_clock::now();
    if (left <= std::chrono::steady_clock::duration::zero())
        return 0;
    return static_cast<int>(std::chrono::ceil<std::chrono::milliseconds>(left).count());
}

// Each step changes the title and resets any byte title, so the string title is the one sent.
// m_floodNext advances by the interval from its previous value, not from now.
void FakePlayer::floodStep() {
    // Steps that fell behind are made at once, so the rate holds on a busy machine.
    while (m_floodLeft > 0 && std::chrono::steady_clock::now() >= m_floodNext) {
        --m_floodLeft;
        m_title = m_floodPrefix + " " + std::to_string(++m_floodCount);
        m_titleBytes.reset();
        metadataChanged();
        m_floodNext += m_floodInterval;
    }
    // Flushes at once so the flood signals reach the bus before the next poll; then "flood done"
    // is reported after the last step.
    if (m_bus)
        sd_bus_flush(m_bus);
    if (m_floodLeft == 0)
        report("flood done");
}

// Deletes every cover file name that artworkUrl can create, tracks 0 to 1000 being wider than the
// clamped range 1 to 1000; unlink of a missing file just fails, and rmdir then removes the emptied
// folder.
void FakePlayer::cleanUp() {
    if (m_folder.empty())
        return;
    for (int track = 0; track <= 1000; ++track) {
        const std::string file = m_folder + "/cover-" + std::to_string(track) + ".png";
        unlink(file.c_str());
    }
    rmdir(m_folder.c_str());
    m_folder.clear();
}

// Writes straight to the stdout descriptor, bypassing stdio buffering, so each line reaches the
// driver as soon as it is reported. Partial writes are continued and EINTR retried; any other
// failure drops the rest of the line.
void FakePlayer::report(std::string_view line) {
    std::string text(line);
    text += '\n';
    std::string_view rest = text;
    while (!rest.empty()) {
        const ssize_t count = write(STDOUT_FILENO, rest.data(), rest.size());
        if (count < 0 && errno == EINTR)
            continue;
        if (count <= 0)
            return;
        rest.remove_prefix(static_cast<size_t>(count));
    }
}

// State

int64_t FakePlayer::position() const {
    // The position is stored as a value plus the time it was set; while playing, elapsed time
    // scaled by the rate is added, e.g. 10 s at rate 2 adds 20,000,000 µs.
    int64_t microseconds = m_positionMicroseconds;
    if (m_status == "Playing") {
        const auto passed = std::chrono::steady_clock::now() - m_positionAt;
        microseconds += static_cast<int64_t>(
            static_cast<double>(std::chrono::duration_cast<std::chrono::microseconds>(passed).count()) *
            m_rate);
    }
    return microseconds;
}

// Re-anchors the stored position at the current time; with announce the Seeked signal carries the
// new position, which clients use instead of PropertiesChanged.
void FakePlayer::setPosition(int64_t microseconds, bool announce) {
    m_positionMicroseconds = microseconds;
    m_positionAt = std::chrono::steady_clock::now();
    if (announce && m_bus)
        sd_bus_emit_signal(m_bus, objectPath, playerInterface, "Seeked", "x", microseconds);
}

// Repeating the current status does nothing, so no PropertiesChanged is emitted for it.
void FakePlayer::setStatus(const std::string& status) {
    if (status == m_status)
        return;
    // Freezes the position reached under the old status before switching, so time spent playing
    // counts and time spent paused or stopped does not.
    setPosition(position(), false);
    m_status = status;
    emitChanged(playerInterface, "PlaybackStatus");
}

std::string FakePlayer::trackId() const {
    return "/org/mpris/MediaPlayer2/Track/" + std::to_string(m_track);
}

// Resets every metadata field to its default for the new track, so a title, artist, album, length
// or form set by command only lasts until the track changes.
void FakePlayer::changeTrack(int track) {
    // Clamped to 1..1000, so Previous on track 1 stays on track 1 and the cover file numbers stay
    // within the range cleanUp removes.
    m_track = std::max(1, std::min(track, 1000));
    m_title = "Fake Song " + std::to_string(m_track);
    m_titleBytes.reset();
    m_artists = {"Fake Artist"};
    m_artistForm = ArtistForm::List;
    m_album = "Fake Album";
    // The default length grows with the track, e.g. track 3 lasts 183 s, so each track's metadata
    // differs.
    m_lengthSeconds = 180 + m_track;
    m_lengthForm = LengthForm::Int64;
    if (m_artMode == ArtMode::Generated)
        m_artSize = 0; // drawn again for the new track
    setPosition(0, false);
}

// Returns an empty string for no artwork, which appendMetadata takes as leaving mpris:artUrl out.
std::string FakePlayer::artworkUrl() {
    if (m_artMode == ArtMode::None)
        return {};
    if (m_artMode == ArtMode::Url)
        return m_artUrl;
    const std::string path = m_folder + "/cover-" + std::to_string(m_track) + ".png";
    // A nonzero m_artSize marks the cover for the current track as already written, so it is drawn
    // once per track; before connect the folder is empty, nothing is written and the size stays 0
    // so the drawing happens later. Track 3 gets size 19.
    if (m_artSize == 0 && !m_folder.empty()) {
        m_artSize = 16 + m_track;
        const std::string png = makePng(m_artSize, static_cast<uint32_t>(m_track));
        if (FILE* file = std::fopen(path.c_str(), "wb")) {
            std::fwrite(png.data(), 1, png.size(), file);
            std::fclose(file);
        }
    }
    return "file://" + path;
}

void FakePlayer::metadataChanged() {
    emitChanged(playerInterface, "Metadata");
}

// Sends PropertiesChanged naming one property; the trailing nullptr ends the name list, and before
// connect the call does nothing.
void FakePlayer::emitChanged(const char* interface, const char* property) {
    if (m_bus)
        sd_bus_emit_properties_changed(m_bus, objectPath, interface, property, nullptr);
}

// D-Bus side

int FakePlayer::onRootMethod(sd_bus_message* call, void* userdata, sd_bus_error*) {
    // Every root call is reported as "call <member>"; Quit only sets m_quit, so the reply below is
    // still sent before run's loop stops.
    FakePlayer* player = self(userdata);
    const std::string member = sd_bus_message_get_member(call);
    player->report("call " + member);
    if (member == "Quit")
        player->m_quit = true;
    return sd_bus_reply_method_return(call, "");
}

// Each call is reported on stdout before the state changes and gets an empty reply; the read
// results of the arguments are not checked, so a failed read leaves offset, target or the pointers
// at their initial values.
int FakePlayer::onMethod(sd_bus_message* call, void* userdata, sd_bus_error*) {
    FakePlayer* player = self(userdata);
    const std::string member = sd_bus_message_get_member(call);
    if (member == "Seek") {
        int64_t offset = 0;
        sd_bus_message_read(call, "x", &offset);
        player->report("call Seek " + std::to_string(offset));
        // A seek that would land before the start clamps to 0, e.g. position 2 s and offset -5 s
        // gives 0 and Seeked carries 0.
        player->setPosition(std::max<int64_t>(0, player->position() + offset), true);
    } else if (member == "SetPosition") {
        const char* track = nullptr;
        int64_t target = 0;
        sd_bus_message_read(call, "ox", &track, &target);
        player->report("call SetPosition " + std::string(track ? track : "") + " " + std::to_string(target));
        // As MPRIS asks: a stale track id or a position outside the track is ignored.
        if (track && track == player->trackId() && target >= 0 &&
            target <= static_cast<int64_t>(player->m_lengthSeconds * 1e6))
            player->setPosition(target, true);
    } else if (member == "OpenUri") {
        const char* uri = nullptr;
        sd_bus_message_read(call, "s", &uri);
        player->report("call OpenUri " + std::string(uri ? uri : ""));
    } else {
        player->report("call " + member);
        if (member == "Play") {
            player->setStatus("Playing");
        } else if (member == "Pause") {
            player->setStatus("Paused");
        } else if (member == "PlayPause") {
            // Any status other than Playing, Stopped included, turns into Playing.
            player->setStatus(player->m_status == "Playing" ? "Paused" : "Playing");
        } else if (member == "Stop") {
            player->setStatus("Stopped");
        } else if (member == "Next" || member == "Previous") {
            // The track is clamped in changeTrack, and Metadata is announced even when the clamp
            // left it unchanged.
            player->changeTrack(player->m_track + (member == "Next" ? 1 : -1));
            player->metadataChanged();
        }
    }
    return sd_bus_reply_method_return(call, "");
}

// The entries are written in a fixed order into one a{sv} array; an error at any step returns at
// once without closing the array.
int FakePlayer::appendMetadata(sd_bus_message* reply) {
    int result = sd_bus_message_open_container(reply, SD_BUS_TYPE_ARRAY, "{sv}");
    if (result < 0)
        return result;
    const std::string track = trackId();
    // The track id is an object path that depends only on the track number, which SetPosition
    // compares against.
    result = appendEntry(reply, "mpris:trackid", "o", track.c_str());
    // The length is sent as int64, double or int32 microseconds depending on the last length
    // command; the Missing form matches none of the three and leaves the key out.
    if (result >= 0 && m_lengthForm == LengthForm::Int64)
        result = appendEntry(reply, "mpris:length", "x", static_cast<int64_t>(m_lengthSeconds * 1e6));
    if (result >= 0 && m_lengthForm == LengthForm::Double)
        result = appendEntry(reply, "mpris:length", "d", m_lengthSeconds * 1e6);
    if (result >= 0 && m_lengthForm == LengthForm::Int32)
        result = appendEntry(reply, "mpris:length", "i", static_cast<int32_t>(m_lengthSeconds * 1e6));
    if (result >= 0 && m_titleBytes) {
        // D-Bus strings must be UTF-8, so bytes that are not can only travel as a byte array.
        result = sd_bus_message_open_container(reply, SD_BUS_TYPE_DICT_ENTRY, "sv");
        if (result >= 0)
            result = sd_bus_message_append(reply, "s", "xesam:title");
        if (result >= 0)
            result = sd_bus_message_open_container(reply, SD_BUS_TYPE_VARIANT, "ay");
        if (result >= 0)
            result = sd_bus_message_append_array(reply, 'y', m_titleBytes->data(), m_titleBytes->size());
        if (result >= 0)
            result = sd_bus_message_close_container(reply);
        if (result >= 0)
            result = sd_bus_message_close_container(reply);
    } else if (result >= 0) {
        result = appendEntry(reply, "xesam:title", "s", m_title.c_str());
    }
    // The plain form sends only the first artist as a single string; otherwise all artists go out
    // as an array of strings.
    if (result >= 0 && m_artistForm == ArtistForm::Plain) {
        result = appendEntry(reply, "xesam:artist", "s", m_artists.empty() ? "" : m_artists.front().c_str());
    } else if (result >= 0) {
        result = sd_bus_message_open_container(reply, SD_BUS_TYPE_DICT_ENTRY, "sv");
        if (result >= 0)
            result = sd_bus_message_append(reply, "s", "xesam:artist");
        if (result >= 0)
            result = sd_bus_message_open_container(reply, SD_BUS_TYPE_VARIANT, "as");
        if (result >= 0)
            result = sd_bus_message_open_container(reply, SD_BUS_TYPE_ARRAY, "s");
        for (const std::string& artist : m_artists) {
            if (result >= 0)
                result = sd_bus_message_append(reply, "s", artist.c_str());
        }
        // Closes the string array, the variant and the dict entry, in that order.
        for (int level = 0; level < 3 && result >= 0; ++level)
            result = sd_bus_message_close_container(reply);
    }
    if (result >= 0)
        result = appendEntry(reply, "xesam:album", "s", m_album.c_str());
    // Computed before the error check because artworkUrl may write the cover file as a side
    // effect.
    const std::string art = artworkUrl();
    if (result >= 0 && !art.empty())
        result = appendEntry(reply, "mpris:artUrl", "s", art.c_str());
    if (result < 0)
        return result;
    return sd_bus_message_close_container(reply);
}

// Every property value is produced here by name. SupportedUriSchemes and SupportedMimeTypes pass a
// count of 1 before their single element, as the "as" signature requires.
int FakePlayer::appendProperty(std::string_view property, sd_bus_message* reply) {
    if (property == "Identity")
        return sd_bus_message_append(reply, "s", m_identity.c_str());
    if (property == "SupportedUriSchemes")
        return sd_bus_message_append(reply, "as", 1, "file");
    if (property == "SupportedMimeTypes")
        return sd_bus_message_append(reply, "as", 1, "audio/mpeg");
    if (property == "PlaybackStatus")
        return sd_bus_message_append(reply, "s", m_status.c_str());
    if (property == "LoopStatus")
        return sd_bus_message_append(reply, "s", m_loopStatus.c_str());
    if (property == "Rate")
        return sd_bus_message_append(reply, "d", m_rate);
    if (property == "Shuffle")
        return sd_bus_message_append(reply, "b", static_cast<int>(m_shuffle));
    if (property == "Metadata")
        return appendMetadata(reply);
    if (property == "Volume")
        return sd_bus_message_append(reply, "d", m_volume);
    if (property == "Position")
        return sd_bus_message_append(reply, "x", position());
    if (property == "MinimumRate")
        return sd_bus_message_append(reply, "d", 0.5);
    if (property == "MaximumRate")
        return sd_bus_message_append(reply, "d", 2.0);
    if (property == "HasTrackList")
        return sd_bus_message_append(reply, "b", 0);
    // CanQuit, CanRaise and every Can* of the player interface.
    return sd_bus_message_append(reply, "b", 1);
}

// One getter serves both interfaces; the interface and path arguments are ignored because property
// names do not clash between them.
int FakePlayer::getProperty(sd_bus*, const char*, const char*, const char* property, sd_bus_message* reply,
                            void* userdata, sd_bus_error*) {
    return self(userdata)->appendProperty(property, reply);
}

// LoopStatus is read as a string, Shuffle as a boolean and Rate and Volume as doubles. A
// successful set is reported as "set <name> <value>" and announced on the interface the call
// named.
int FakePlayer::setProperty(sd_bus*, const char*, const char* interface, const char* property,
                            sd_bus_message* value, void* userdata, sd_bus_error*) {
    FakePlayer* player = self(userdata);
    const std::string_view name = property;
    int result = 0;
    std::string shown;
    if (name == "LoopStatus") {
        const char* text = nullptr;
        result = sd_bus_message_read(value, "s", &text);
        if (result >= 0)
            player->m_loopStatus = shown = text;
    } else if (name == "Shuffle") {
        int flag = 0;
        result = sd_bus_message_read(value, "b", &flag);
        // sd-bus hands a D-Bus boolean over as an int, so any nonzero value counts as true.
        player->m_shuffle = flag != 0;
        shown = flag ? "true" : "false";
    } else {
        double number = 0;
        result = sd_bus_message_read(value, "d", &number);
        // The position is re-anchored before the rate changes, so time already played counts at
        // the old rate.
        if (result >= 0 && name == "Rate") {
            player->setPosition(player->position(), false);
            player->m_rate = number;
        }
        if (result >= 0 && name == "Volume")
            player->m_volume = number;
        shown = formatNumber(number);
    }
    if (result < 0)
        return result;
    player->report("set " + std::string(name) + " " + shown);
    player->emitChanged(interface, property);
    return 0;
}

// Commands from standard input

void FakePlayer::handleLine(std::string_view line) {
    // Drops one trailing carriage return so that lines written with CRLF match the same commands.
    if (!line.empty() && line.back() == '\r')
        line.remove_suffix(1);
    const size_t space = line.find(' ');
    const std::string word(line.substr(0, space));
    const std::string_view argument =
        space == std::string_view::npos ? std::string_view() : line.substr(space + 1);
    // The number comes from the whole argument, so "track 3" parses but "track 3 x" does not;
    // non-integral values are later truncated, so "track 2.7" selects track 2.
    const auto number = parseNumber(argument);
    bool known = true;

    // Each branch changes state and then announces the property involved; an argument that fails a
    // branch's check falls through to the unknown-command error at the end.
    if (word == "play" || word == "pause" || word == "stop") {
        setStatus(word == "play" ? "Playing" : word == "pause" ? "Paused" : "Stopped");
    } else if (word == "status" && (argument == "Playing" || argument == "Paused" || argument == "Stopped")) {
        setStatus(std::string(argument));
    } else if (word == "next" || word == "previous") {
        changeTrack(m_track + (word == "next" ? 1 : -1));
        metadataChanged();
    } else if (word == "track" && number) {
        // Track numbers are clamped by changeTrack, so "track 5000" selects track 1000.
        changeTrack(static_cast<int>(*number));
        metadataChanged();
    } else if (word == "title") {
        m_title = argument;
        m_titleBytes.reset();
        metadataChanged();
    } else if (word == "title-bytes") {
        // The byte title takes precedence over m_title in appendMetadata until a title, track or
        // flood change resets it.
        m_titleBytes = unescape(argument);
        metadataChanged();
    } else if (word == "artist") {
        m_artists = splitArtists(argument);
        m_artistForm = ArtistForm::List;
        metadataChanged();
    } else if (word == "artist-string") {
        // The whole argument becomes one artist, semicolons included, and is sent as a plain
        // string.
        m_artists = {std::string(argument)};
        m_artistForm = ArtistForm::Plain;
        metadataChanged();
    } else if (word == "album") {
        m_album = argument;
        metadataChanged();
    } else if ((word == "length" || word == "length-double" || word == "length-int32") && number) {
        m_lengthSeconds = *number;
        m_lengthForm = word == "length"          ? LengthForm::Int64
                       : word == "length-double" ? LengthForm::Double
                                                 : LengthForm::Int32;
        metadataChanged();
    } else if (word == "length-none") {
        m_lengthForm = LengthForm::Missing;
        metadataChanged();
    } else if (word == "art" && argument == "none") {
        m_artMode = ArtMode::None;
        metadataChanged();
    } else if (word == "art" && argument == "png") {
        m_artMode = ArtMode::Generated;
        m_artSize = 0;
        metadataChanged();
    } else if (word == "art" && !argument.empty()) {
        m_artMode = ArtMode::Url;
        m_artUrl = argument;
        metadataChanged();
    } else if (word == "identity") {
        m_identity = argument;
        emitChanged(rootInterface, "Identity");
    } else if (word == "rate" && number) {
        // The position is re-anchored before the rate changes so that time already played counts
        // at the old rate.
        setPosition(position(), false);
        m_rate = *number;
        emitChanged(playerInterface, "Rate");
    } else if (word == "position" && number) {
        setPosition(static_cast<int64_t>(*number * 1e6), false);
    } else if (word == "seeked" && number) {
        setPosition(static_cast<int64_t>(*number * 1e6), true);
    } else if (word == "title-fill" && !argument.empty()) {
        // "title-fill 5 ab" sets the title to "ababababab"; without a unit the text is repeated as
        // "x", so "title-fill 3" gives "xxx". A bad count makes the command fail without changing
        // anything.
        const size_t blank = argument.find(' ');
        const auto count = parseNumber(argument.substr(0, blank));
        known = count && *count >= 0;
        if (known) {
            m_title = repeated(blank == std::string_view::npos ? "x" : argument.substr(blank + 1),
                               static_cast<size_t>(*count));
            m_titleBytes.reset();
            metadataChanged();
        }
    } else if (word == "artist-fill" && number && *number >= 0) {
        m_artists.clear();
        // "artist-fill 3" sets Artist 1, Artist 2 and Artist 3; a count of 0 leaves an empty list,
        // which the list form sends as an empty array.
        for (int i = 1; i <= static_cast<int>(*number); ++i)
            m_artists.push_back("Artist " + std::to_string(i));
        m_artistForm = ArtistForm::List;
        metadataChanged();
    } else if (word == "art-data" && !argument.empty()) {
        const size_t blank = argument.find(' ');
        const std::string path(argument.substr(0, blank));
        const std::string type(blank == std::string_view::npos ? "application/octet-stream"
                                                               : argument.substr(blank + 1));
        const auto bytes = readWholeFile(path);
        known = bytes.has_value();
        if (known) {
            m_artMode = ArtMode::Url;
            // The file is embedded as a data URL with the given type, application/octet-stream
            // when none is given; a file that cannot be opened makes the command fail and keeps
            // the old artwork.
            m_artUrl = "data:" + type + ";base64," + base64(*bytes);
            metadataChanged();
        }
    } else if (word == "art-data-size" && number && *number >= 0) {
        // Builds a filler of the requested size whose byte i is i * 7 + 3 truncated to a char, so
        // the size of the resulting data URL can be chosen exactly.
        std::string bytes(static_cast<size_t>(*number), '\0');
        for (size_t i = 0; i < bytes.size(); ++i)
            bytes[i] = static_cast<char>(i * 7 + 3);
        m_artMode = ArtMode::Url;
        m_artUrl = "data:application/octet-stream;base64," + base64(bytes);
        metadataChanged();
    } else if (word == "flood" && !argument.empty()) {
        // The argument is count, rate per second and an optional title prefix: "flood 10 5 Song"
        // sends titles Song 1 to Song 10, one every 200 ms.
        const size_t first = argument.find(' ');
        const size_t second = first == std::string_view::npos ? first : argument.find(' ', first + 1);
        const auto count = parseNumber(argument.substr(0, first));
        const auto rate = first == std::string_view::npos
                              ? std::nullopt
                              : parseNumber(argument.substr(first + 1, second - first - 1));
        known = count && rate && *count >= 1 && *rate > 0;
        if (known) {
            m_floodLeft = static_cast<int>(*count);
            m_floodCount = 0;
            m_floodPrefix =
                second == std::string_view::npos ? "Flood" : std::string(argument.substr(second + 1));
            // The interval is the reciprocal of the rate converted to clock ticks, e.g. rate 4
            // gives 250 ms.
            m_floodInterval = std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                std::chrono::duration<double>(1.0 / *rate));
            // The first step is due at once; run's loop makes it on its next pass, since
            // floodTimeout then returns 0.
            m_floodNext = std::chrono::steady_clock::now();
        }
    } else if (word == "names" && number && *number >= 0) {
        // The command is reported as failed if any name could not be claimed, even though earlier
        // names in the same command stay owned.
        known = claimNames(static_cast<int>(*number));
    } else if (word == "hang") {
        // While hung, run neither dispatches calls nor polls the bus socket, and the flush below
        // is skipped, so the player stays silent but still reads commands.
        m_hung = true;
    } else if (word == "unhang") {
        m_hung = false;
    } else if (word == "quit") {
        m_quit = true;
    } else {
        known = false;
    }
    // Flushes the signals this command queued so they reach the bus before the "ok" line, letting
    // a driver that saw the reply expect them to be sent.
    if (m_bus && !m_hung)
        sd_bus_flush(m_bus);
    // Every command line gets exactly one reply; an unknown command echoes the whole line without
    // its carriage return.
    report(known ? "ok " + word : "error unknown command: " + std::string(line));
}
