// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Artwork.h"

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <systemd/sd-bus.h>

namespace tobrin::bridge {

// Titles, artists, albums and player names past this many characters are cut: no view shows that
// much, and every record would carry the rest.
constexpr size_t maximumTextCharacters = 1000;
// A track id is an object path for SetPosition; one longer than this is treated as none.
constexpr size_t maximumTrackIdBytes = 4096;

struct Metadata {
    std::string title;
    std::string artist;
    std::string album;
    std::string trackId;
    std::string artUrl;
    std::optional<double> lengthSeconds;

    bool operator==(const Metadata&) const = default;
};

enum class ArtState {
    empty,       // nothing asked for yet, or a download given up for another one
    ready,       // bytes hold the picture, or nothing when there is none to have
    downloading, // the fetcher works on this URL
    failed,      // the download failed; asked again at retryAt
};

struct ArtCache {
    UrlFingerprint source;
    ArtState state = ArtState::empty;
    std::shared_ptr<const std::string> bytes;
    int failures = 0;
    std::chrono::steady_clock::time_point retryAt{};
};

// What the bridge knows about one MPRIS player, kept up to date from its signals.
struct Player {
    uint64_t id = 0; // distinguishes a player from a later one under the same bus name
    std::string busName;
    std::string owner; // unique connection name; signals arrive from it
    std::string identity;

    bool loaded = false;  // the first GetAll has been answered
    bool loading = false; // a GetAll is in flight
    bool initial = false; // found at start; the first record waits for it (within a bound)

    std::string status;
    std::optional<double> rate;
    Metadata metadata;

    int64_t positionMicroseconds = 0;
    std::chrono::steady_clock::time_point positionAt{};
    bool positionPending = false;

    // Order of events across all players, for choosing which one the records follow.
    uint64_t startedPlaying = 0;
    uint64_t changed = 0;

    // Artwork that must be fetched or decoded, cached for the URL it came from.
    ArtCache art;

    bool isPlaying() const { return status == "Playing"; }
    double positionSecondsAt(std::chrono::steady_clock::time_point now) const;
};

// Names that relay another player rather than play anything themselves.
bool isProxyPlayerName(std::string_view busName);

// A playing player first, the one that started last; with none playing, the one that changed last.
Player* choosePlayer(const std::vector<std::unique_ptr<Player>>& players);

struct PropertyChanges {
    bool relevant = false; // something a record shows or the choice depends on
};

// Applies an a{sv} of org.mpris.MediaPlayer2.Player properties at the message's read position.
// `sequence` is advanced for every start of playback and every change of status or track data.
int applyPlayerProperties(sd_bus_message* message, Player& player, uint64_t& sequence,
                          PropertyChanges& changes);

int64_t toMicroseconds(double value);

// Reads a property value (a variant) as a number, accepting any D-Bus integer or double.
std::optional<double> readNumberVariant(sd_bus_message* message);
// Reads a variant as text: a string, an object path, a byte string or a list of strings joined by ", ".
std::optional<std::string> readTextVariant(sd_bus_message* message);

} // namespace tobrin::bridge
