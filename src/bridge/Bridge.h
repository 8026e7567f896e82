// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Artwork.h"
#include "Command.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <systemd/sd-bus.h>
#include <systemd/sd-event.h>

namespace tobrin::bridge {

class Inbox;
struct Player;

// Follows the MPRIS players on the session bus and speaks the bridge protocol on the standard
// streams. Everything here runs on the thread that calls run(); other threads only post to the inbox.
class Bridge final {
public:
    Bridge();
    ~Bridge();
    Bridge(const Bridge&) = delete;
    Bridge& operator=(const Bridge&) = delete;

    // Fails when no session bus answers.
    bool connect();
    bool start();
    // Returns only if the event loop fails; the normal end is an exit at end of input.
    int run();

private:
    using ReplyHandler = std::function<void(sd_bus_message* reply)>;

    static int onReply(sd_bus_message* reply, void* userdata, sd_bus_error* error);
    static int onNameOwnerChanged(sd_bus_message* message, void* userdata, sd_bus_error* error);
    static int onPropertiesChanged(sd_bus_message* message, void* userdata, sd_bus_error* error);
    static int onSeeked(sd_bus_message* message, void* userdata, sd_bus_error* error);
    static int onDisconnected(sd_bus_message* message, void* userdata, sd_bus_error* error);
    static int onTick(sd_event_source* source, uint64_t usec, void* userdata);
    static int onReadyDeadline(sd_event_source* source, uint64_t usec, void* userdata);
    static int onInbox(sd_event_source* source, int fd, uint32_t events, void* userdata);

    void callAsync(const std::string& destination, const char* interface, const char* member,
                   uint64_t timeout, const std::function<int(sd_bus_message*)>& appendArguments,
                   ReplyHandler handler);
    void sendWithoutReply(const Player& player, const char* member,
                          const std::function<int(sd_bus_message*)>& appendArguments);

    enum class Listing { atStart, afterRoomFreed };
    // Players found at start hold up the first record (within a bound); later ones do not.
    enum class Arrival { atStart, later };
    void listPlayers(Listing listing);
    void resolveOwner(const std::string& busName, Listing listing);
    bool hasRoomFor(const std::string& owner) const;
    size_t playersOwnedBy(std::string_view owner) const;
    void addPlayer(const std::string& busName, const std::string& owner, Arrival arrival);
    void removePlayer(const std::string& busName);
    void loadPlayer(Player& player);
    void loadIdentity(Player& player);
    void finishInitial(Player& player);
    Player* playerById(uint64_t id);
    Player* playerByName(std::string_view busName);
    Player* currentPlayer();

    void becomeReady();
    void refresh();
    // Starts the position tick again once a player plays.
    void wakeTick();
    void readPosition(Player& player);
    void emitRecord(Player* player, double elapsedSeconds, double timestamp);
    // Artwork that has to be decoded or downloaded; empty while a download runs.
    std::shared_ptr<const std::string> cachedArtwork(Player& player);
    void download(Player& player);
    void artworkFetched(const std::string& url, ArtworkFetcher::Outcome outcome, std::string bytes);

    void handlePiece(const std::string& piece);
    void execute(const Command& command);
    void endOfInput();
    [[noreturn]] void quit();

    sd_event* m_event = nullptr;
    sd_bus* m_bus = nullptr;
    sd_event_source* m_tickSource = nullptr;
    sd_event_source* m_readySource = nullptr;
    sd_event_source* m_inboxSource = nullptr;
    uint64_t m_tickInterval = 0;
    std::chrono::steady_clock::duration m_artRetryDelay{};

    std::shared_ptr<Inbox> m_inbox;
    std::unique_ptr<ArtworkFetcher> m_fetcher;

    std::vector<std::unique_ptr<Player>> m_players;
    uint64_t m_nextPlayerId = 1;
    uint64_t m_sequence = 0;
    std::optional<std::string> m_lastArtKey;

    bool m_ready = false;
    bool m_listed = false;
    // Names were turned away for want of room; the next free place asks the bus for them again.
    bool m_turnedAway = false;
    bool m_relisting = false;
    bool m_relistAgain = false;
    size_t m_initialPending = 0;
    std::vector<std::string> m_waitingPieces;
    bool m_inputEnded = false;
};

} // namespace tobrin::bridge
