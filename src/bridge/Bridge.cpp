// SPDX-License-Identifier: GPL-3.0-or-later
#include "Bridge.h"

#include "Artwork.h"
#include "CommandReader.h"
#include "Inbox.h"
#include "Player.h"
#include "Record.h"
#include "Text.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <string_view>
#include <thread>
#include <utility>

#include <sys/epoll.h>
#include <unistd.h>

namespace tobrin::bridge {

namespace {

constexpr std::string_view mprisPrefix = "org.mpris.MediaPlayer2.";
constexpr const char* mprisPath = "/org/mpris/MediaPlayer2";
constexpr const char* rootInterface = "org.mpris.MediaPlayer2";
constexpr const char* playerInterface = "org.mpris.MediaPlayer2.Player";
constexpr const char* propertiesInterface = "org.freedesktop.DBus.Properties";
constexpr const char* busService = "org.freedesktop.DBus";
constexpr const char* busPath = "/org/freedesktop/DBus";

constexpr uint64_t second = 1'000'000; // sd-event and sd-bus count microseconds
// A record waits this long at most for a player's position; then the last known one is extrapolated,
// so a hung player delays its own records a little and never stops them.
constexpr uint64_t positionTimeout = second;
constexpr uint64_t loadTimeout = 5 * second;
// The first record waits for the players found at start, but not longer than this for a hung one.
constexpr uint64_t readyDeadline = second / 2;
constexpr uint64_t defaultTickInterval = 5 * second;
// If the loop cannot finish its exit (a write to a stalled standard output), end anyway.
constexpr auto exitWatchdog = std::chrono::seconds(5);

// Any program may claim player names, each of them worth a GetAll and up to a cover's worth of
// memory. A desktop has a handful of players; one program has one name, two at most.
constexpr size_t maximumPlayers = 16;
constexpr size_t maximumPlayersPerConnection = 4;

// A cover download that failed is tried again after this delay, doubled for every further failure
// up to the longest one.
constexpr auto defaultArtRetryDelay = std::chrono::seconds(30);
constexpr auto longestArtRetryDelay = std::chrono::minutes(10);

double wallClockSeconds() {
    return std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
}

bool isError(sd_bus_message* reply) {
    return !reply || sd_bus_message_is_method_error(reply, nullptr);
}

// TOBRIN_BRIDGE_TICK overrides the 5-second refresh period, in seconds; tests use it so they need
// not wait for the real period.
uint64_t tickIntervalFromEnvironment() {
    const char* text = std::getenv("TOBRIN_BRIDGE_TICK");
    if (!text)
        return defaultTickInterval;
    const double seconds = parseLenientNumber(text);
    if (!(seconds >= 0.01 && seconds <= 3600))
        return defaultTickInterval;
    return static_cast<uint64_t>(seconds * 1e6);
}

// TOBRIN_BRIDGE_ART_RETRY overrides the first retry delay of a failed cover download, in seconds.
std::chrono::steady_clock::duration artRetryDelayFromEnvironment() {
    const char* text = std::getenv("TOBRIN_BRIDGE_ART_RETRY");
    const double seconds = text ? parseLenientNumber(text) : 0;
    if (!(seconds >= 0.01 && seconds <= 3600))
        return defaultArtRetryDelay;
    return std::chrono::duration_cast<std::chrono::steady_clock::duration>(
        std::chrono::duration<double>(seconds));
}

} // namespace

Bridge::Bridge() : m_inbox(std::make_shared<Inbox>()) {}

Bridge::~Bridge() {
    m_fetcher.reset();
    sd_event_source_unref(m_tickSource);
    sd_event_source_unref(m_readySource);
    sd_event_source_unref(m_inboxSource);
    sd_bus_flush_close_unref(m_bus);
    sd_event_unref(m_event);
}

bool Bridge::connect() {
    if (sd_bus_open_user(&m_bus) < 0)
        return false;
    // Opening only starts the connection; the unique name exists once the bus has said hello.
    const char* unique = nullptr;
    return sd_bus_get_unique_name(m_bus, &unique) >= 0;
}

bool Bridge::start() {
    m_tickInterval = tickIntervalFromEnvironment();
    m_artRetryDelay = artRetryDelayFromEnvironment();
    if (!m_inbox->isOpen() || sd_event_new(&m_event) < 0 ||
        sd_bus_attach_event(m_bus, m_event, SD_EVENT_PRIORITY_NORMAL) < 0)
        return false;

    // Matches go in before the listing so that no player can appear unseen in between.
    const std::string ownerMatch = "type='signal',sender='org.freedesktop.DBus',path='/org/freedesktop/DBus',"
                                   "interface='org.freedesktop.DBus',member='NameOwnerChanged',"
                                   "arg0namespace='org.mpris.MediaPlayer2'";
    if (sd_bus_add_match(m_bus, nullptr, ownerMatch.c_str(), &Bridge::onNameOwnerChanged, this) < 0 ||
        sd_bus_match_signal(m_bus, nullptr, nullptr, mprisPath, propertiesInterface, "PropertiesChanged",
                            &Bridge::onPropertiesChanged, this) < 0 ||
        sd_bus_match_signal(m_bus, nullptr, nullptr, mprisPath, playerInterface, "Seeked", &Bridge::onSeeked,
                            this) < 0 ||
        sd_bus_match_signal(m_bus, nullptr, "org.freedesktop.DBus.Local", "/org/freedesktop/DBus/Local",
                            "org.freedesktop.DBus.Local", "Disconnected", &Bridge::onDisconnected, this) < 0)
        return false;

    if (sd_event_add_time_relative(m_event, &m_tickSource, CLOCK_MONOTONIC, m_tickInterval,
                                   std::min(second, m_tickInterval / 5), &Bridge::onTick, this) < 0 ||
        sd_event_add_time_relative(m_event, &m_readySource, CLOCK_MONOTONIC, readyDeadline, second / 100,
                                   &Bridge::onReadyDeadline, this) < 0 ||
        sd_event_add_io(m_event, &m_inboxSource, m_inbox->fd(), EPOLLIN, &Bridge::onInbox, this) < 0)
        return false;

    listPlayers(Listing::atStart);

    std::shared_ptr<Inbox> inbox = m_inbox;
    auto onPiece = [this, inbox](std::string piece) {
        inbox->post([this, piece = std::move(piece)] { handlePiece(piece); });
    };
    auto onEnd = [this, inbox] {
        inbox->post([this] { endOfInput(); });
        std::this_thread::sleep_for(exitWatchdog);
        _exit(0);
    };
    return CommandReader::start(STDIN_FILENO, std::move(onPiece), std::move(onEnd));
}

int Bridge::run() {
    return sd_event_loop(m_event);
}

// Calls and replies

int Bridge::onReply(sd_bus_message* reply, void* userdata, sd_bus_error*) {
    const std::unique_ptr<ReplyHandler> handler(static_cast<ReplyHandler*>(userdata));
    (*handler)(reply);
    return 0;
}

void Bridge::callAsync(const std::string& destination, const char* interface, const char* member,
                       uint64_t timeout, const std::function<int(sd_bus_message*)>& appendArguments,
                       ReplyHandler handler) {
    const bool toBus = destination == busService;
    auto box = std::make_unique<ReplyHandler>(std::move(handler));
    sd_bus_message* call = nullptr;
    int result = sd_bus_message_new_method_call(m_bus, &call, destination.c_str(),
                                                toBus ? busPath : mprisPath, interface, member);
    if (result >= 0 && appendArguments)
        result = appendArguments(call);
    if (result >= 0)
        result = sd_bus_call_async(m_bus, nullptr, call, &Bridge::onReply, box.get(), timeout);
    sd_bus_message_unref(call);
    // A call that could not even be queued is answered like a failed one, so no state stays pending.
    if (result < 0) {
        (*box)(nullptr);
        return;
    }
    static_cast<void>(box.release()); // onReply owns it now
}

void Bridge::sendWithoutReply(const Player& player, const char* member,
                              const std::function<int(sd_bus_message*)>& appendArguments) {
    sd_bus_message* call = nullptr;
    int result = sd_bus_message_new_method_call(m_bus, &call, player.owner.c_str(), mprisPath,
                                                playerInterface, member);
    if (result >= 0 && appendArguments)
        result = appendArguments(call);
    // Nothing waits for the player: a hung one cannot hold up the commands behind it.
    if (result >= 0)
        result = sd_bus_message_set_expect_reply(call, 0);
    if (result >= 0)
        sd_bus_send(m_bus, call, nullptr);
    sd_bus_message_unref(call);
}

// Players

void Bridge::listPlayers(Listing listing) {
    if (listing == Listing::afterRoomFreed) {
        // One listing at a time; room freed while it is on its way asks for one more.
        if (m_relisting) {
            m_relistAgain = true;
            return;
        }
        m_relisting = true;
        m_turnedAway = false;
    }
    callAsync(
        busService, busService, "ListNames", loadTimeout, nullptr, [this, listing](sd_bus_message* reply) {
            const bool atStart = listing == Listing::atStart;
            std::vector<std::string> names;
            if (!isError(reply) && sd_bus_message_enter_container(reply, SD_BUS_TYPE_ARRAY, "s") > 0) {
                const char* name = nullptr;
                while (sd_bus_message_read_basic(reply, SD_BUS_TYPE_STRING, &name) > 0) {
                    const std::string_view view = name;
                    if (view.starts_with(mprisPrefix) && !isProxyPlayerName(view) && !playerByName(view))
                        names.emplace_back(view);
                }
            }
            for (const std::string& name : names)
                resolveOwner(name, listing);
            if (atStart) {
                m_listed = true;
                if (m_initialPending == 0)
                    becomeReady();
                return;
            }
            m_relisting = false;
            if (std::exchange(m_relistAgain, false))
                listPlayers(Listing::afterRoomFreed);
        });
}

void Bridge::resolveOwner(const std::string& busName, Listing listing) {
    // A listed name is admitted only once its owner is known, so that the limit per connection
    // holds before it takes a place.
    const bool atStart = listing == Listing::atStart;
    if (atStart)
        ++m_initialPending;
    callAsync(
        busService, busService, "GetNameOwner", loadTimeout,
        [&](sd_bus_message* call) { return sd_bus_message_append(call, "s", busName.c_str()); },
        [this, busName, atStart](sd_bus_message* reply) {
            const char* owner = nullptr;
            // An error means the name went away before we asked. A name already followed came
            // through NameOwnerChanged meanwhile, which is newer than this answer.
            if (!isError(reply) && sd_bus_message_read(reply, "s", &owner) >= 0 && !playerByName(busName))
                addPlayer(busName, owner, atStart ? Arrival::atStart : Arrival::later);
            if (!atStart)
                return;
            --m_initialPending;
            if (m_listed && m_initialPending == 0)
                becomeReady();
        });
}

size_t Bridge::playersOwnedBy(std::string_view owner) const {
    return static_cast<size_t>(std::count_if(m_players.begin(), m_players.end(),
                                             [&](const auto& player) { return player->owner == owner; }));
}

bool Bridge::hasRoomFor(const std::string& owner) const {
    return m_players.size() < maximumPlayers && playersOwnedBy(owner) < maximumPlayersPerConnection;
}

void Bridge::addPlayer(const std::string& busName, const std::string& owner, Arrival arrival) {
    if (const Player* existing = playerByName(busName)) {
        if (existing->owner == owner)
            return;
        removePlayer(busName);
    }
    if (!hasRoomFor(owner)) {
        m_turnedAway = true;
        return;
    }
    auto player = std::make_unique<Player>();
    player->id = m_nextPlayerId++;
    player->busName = busName;
    player->owner = owner;
    player->initial = arrival == Arrival::atStart;
    if (player->initial)
        ++m_initialPending;
    Player& added = *player;
    m_players.push_back(std::move(player));
    loadPlayer(added);
    loadIdentity(added);
}

void Bridge::removePlayer(const std::string& busName) {
    const auto found = std::find_if(m_players.begin(), m_players.end(),
                                    [&](const auto& player) { return player->busName == busName; });
    if (found == m_players.end())
        return;
    const bool wasLoaded = (*found)->loaded;
    finishInitial(**found);
    m_players.erase(found);
    if (m_turnedAway)
        listPlayers(Listing::afterRoomFreed);
    if (wasLoaded)
        refresh();
}

void Bridge::loadPlayer(Player& player) {
    if (player.loading || player.owner.empty())
        return;
    player.loading = true;
    callAsync(
        player.owner, propertiesInterface, "GetAll", loadTimeout,
        [](sd_bus_message* call) { return sd_bus_message_append(call, "s", playerInterface); },
        [this, playerId = player.id](sd_bus_message* reply) {
            Player* player = playerById(playerId);
            if (!player)
                return;
            player->loading = false;
            if (isError(reply)) {
                // A player never loaded stays out of the choice; its next signal asks again.
                finishInitial(*player);
                return;
            }
            const bool first = !player->loaded;
            PropertyChanges changes;
            applyPlayerProperties(reply, *player, m_sequence, changes);
            player->loaded = true;
            if (first)
                player->changed = ++m_sequence;
            finishInitial(*player);
            if (first || changes.relevant)
                refresh();
        });
}

void Bridge::loadIdentity(Player& player) {
    callAsync(
        player.owner, propertiesInterface, "Get", loadTimeout,
        [](sd_bus_message* call) { return sd_bus_message_append(call, "ss", rootInterface, "Identity"); },
        [this, playerId = player.id](sd_bus_message* reply) {
            Player* player = playerById(playerId);
            if (!player || isError(reply))
                return;
            auto identity = readTextVariant(reply);
            if (!identity || *identity == player->identity)
                return;
            player->identity = std::move(*identity);
            if (player->loaded)
                refresh();
        });
}

void Bridge::finishInitial(Player& player) {
    if (!player.initial)
        return;
    player.initial = false;
    if (m_initialPending > 0)
        --m_initialPending;
    if (m_listed && m_initialPending == 0)
        becomeReady();
}

Player* Bridge::playerByName(std::string_view busName) {
    for (const auto& player : m_players) {
        if (player->busName == busName)
            return player.get();
    }
    return nullptr;
}

Player* Bridge::playerById(uint64_t id) {
    for (const auto& player : m_players) {
        if (player->id == id)
            return player.get();
    }
    return nullptr;
}

Player* Bridge::currentPlayer() {
    return choosePlayer(m_players);
}

// Signals

int Bridge::onNameOwnerChanged(sd_bus_message* message, void* userdata, sd_bus_error*) {
    auto* bridge = static_cast<Bridge*>(userdata);
    const char* name = nullptr;
    const char* oldOwner = nullptr;
    const char* newOwner = nullptr;
    if (sd_bus_message_read(message, "sss", &name, &oldOwner, &newOwner) < 0)
        return 0;
    const std::string busName = name;
    if (!busName.starts_with(mprisPrefix) || isProxyPlayerName(busName))
        return 0;
    if (*oldOwner)
        bridge->removePlayer(busName);
    if (*newOwner)
        bridge->addPlayer(busName, newOwner, Arrival::later);
    return 0;
}

int Bridge::onPropertiesChanged(sd_bus_message* message, void* userdata, sd_bus_error*) {
    auto* bridge = static_cast<Bridge*>(userdata);
    const char* sender = sd_bus_message_get_sender(message);
    if (!sender)
        return 0;
    bool relevant = false;
    for (const auto& entry : bridge->m_players) {
        Player& player = *entry;
        if (player.owner != sender)
            continue;
        // One connection may own several names; each of its players reads the message afresh.
        if (sd_bus_message_rewind(message, 1) < 0)
            return 0;
        const char* interface = nullptr;
        if (sd_bus_message_read_basic(message, SD_BUS_TYPE_STRING, &interface) < 0)
            return 0;
        const std::string_view changedInterface = interface;
        if (changedInterface == playerInterface) {
            if (!player.loaded) {
                bridge->loadPlayer(player);
                continue;
            }
            PropertyChanges changes;
            if (applyPlayerProperties(message, player, bridge->m_sequence, changes) < 0)
                continue;
            relevant = relevant || changes.relevant;
            // Invalidated properties carry no value; fetch them all again.
            if (sd_bus_message_enter_container(message, SD_BUS_TYPE_ARRAY, "s") > 0) {
                const char* invalidated = nullptr;
                if (sd_bus_message_read_basic(message, SD_BUS_TYPE_STRING, &invalidated) > 0)
                    bridge->loadPlayer(player);
            }
        } else if (changedInterface == rootInterface) {
            if (sd_bus_message_enter_container(message, SD_BUS_TYPE_ARRAY, "{sv}") <= 0)
                continue;
            while (sd_bus_message_enter_container(message, SD_BUS_TYPE_DICT_ENTRY, "sv") > 0) {
                const char* key = nullptr;
                if (sd_bus_message_read_basic(message, SD_BUS_TYPE_STRING, &key) < 0)
                    break;
                if (std::string_view(key) == "Identity") {
                    auto identity = readTextVariant(message);
                    if (identity && *identity != player.identity) {
                        player.identity = std::move(*identity);
                        relevant = relevant || player.loaded;
                    }
                } else if (sd_bus_message_skip(message, "v") < 0) {
                    break;
                }
                if (sd_bus_message_exit_container(message) < 0)
                    break;
            }
        }
    }
    if (relevant)
        bridge->refresh();
    return 0;
}

int Bridge::onSeeked(sd_bus_message* message, void* userdata, sd_bus_error*) {
    auto* bridge = static_cast<Bridge*>(userdata);
    const char* sender = sd_bus_message_get_sender(message);
    int64_t position = 0;
    if (!sender || sd_bus_message_read(message, "x", &position) < 0)
        return 0;
    bool known = false;
    for (const auto& player : bridge->m_players) {
        if (player->owner != sender || !player->loaded)
            continue;
        player->positionMicroseconds = position;
        player->positionAt = std::chrono::steady_clock::now();
        player->changed = ++bridge->m_sequence;
        known = true;
    }
    if (known)
        bridge->refresh();
    return 0;
}

int Bridge::onDisconnected(sd_bus_message*, void*, sd_bus_error*) {
    // The session is gone; ending lets the app start a bridge on whatever bus comes next.
    writeAll(STDERR_FILENO, "no session bus\n");
    _exit(2);
}

// Records

int Bridge::onTick(sd_event_source* source, uint64_t, void* userdata) {
    auto* bridge = static_cast<Bridge*>(userdata);
    // The tick corrects a playing song's position. With nothing playing the
    // players announce every change themselves, so the bridge sleeps until one
    // starts playing (refresh() wakes the tick again then).
    const Player* player = bridge->currentPlayer();
    if (bridge->m_ready && (!player || !player->isPlaying())) {
        sd_event_source_set_enabled(source, SD_EVENT_OFF);
        return 0;
    }
    sd_event_source_set_time_relative(source, bridge->m_tickInterval);
    sd_event_source_set_enabled(source, SD_EVENT_ONESHOT);
    bridge->refresh();
    return 0;
}

void Bridge::wakeTick() {
    int enabled = SD_EVENT_OFF;
    if (!m_tickSource || sd_event_source_get_enabled(m_tickSource, &enabled) < 0 || enabled != SD_EVENT_OFF)
        return;
    const Player* player = currentPlayer();
    if (!player || !player->isPlaying())
        return;
    sd_event_source_set_time_relative(m_tickSource, m_tickInterval);
    sd_event_source_set_enabled(m_tickSource, SD_EVENT_ONESHOT);
}

int Bridge::onReadyDeadline(sd_event_source*, uint64_t, void* userdata) {
    static_cast<Bridge*>(userdata)->becomeReady();
    return 0;
}

void Bridge::becomeReady() {
    if (m_ready)
        return;
    m_ready = true;
    sd_event_source_set_enabled(m_readySource, SD_EVENT_OFF);
    refresh();
    for (const std::string& piece : std::exchange(m_waitingPieces, {}))
        execute(parseCommand(piece));
    if (m_inputEnded)
        quit();
}

void Bridge::refresh() {
    if (!m_ready)
        return;
    wakeTick();
    Player* player = currentPlayer();
    if (!player) {
        emitRecord(nullptr, 0, wallClockSeconds());
        return;
    }
    readPosition(*player);
}

void Bridge::readPosition(Player& player) {
    // A record asked for while one is on its way is covered by it: that one is built from the
    // state at its reply, which includes every change seen before then.
    if (player.positionPending)
        return;
    player.positionPending = true;
    callAsync(
        player.owner, propertiesInterface, "Get", positionTimeout,
        [](sd_bus_message* call) { return sd_bus_message_append(call, "ss", playerInterface, "Position"); },
        [this, playerId = player.id](sd_bus_message* reply) {
            Player* player = playerById(playerId);
            if (!player)
                return;
            player->positionPending = false;
            const auto now = std::chrono::steady_clock::now();
            if (!isError(reply)) {
                if (auto microseconds = readNumberVariant(reply)) {
                    player->positionMicroseconds = toMicroseconds(*microseconds);
                    player->positionAt = now;
                }
            }
            // Another player took over meanwhile; its own refresh writes the record.
            if (currentPlayer() != player)
                return;
            emitRecord(player, player->positionSecondsAt(now), wallClockSeconds());
        });
}

std::shared_ptr<const std::string> Bridge::cachedArtwork(Player& player) {
    const std::string& url = player.metadata.artUrl;
    ArtCache& cache = player.art;
    const UrlFingerprint source = fingerprintOf(url);
    if (cache.source != source) {
        cache = ArtCache{};
        cache.source = source;
        if (locateArtwork(url).scheme == ArtworkScheme::data) {
            cache.bytes = std::make_shared<const std::string>(decodeDataUrl(url).value_or(std::string()));
            cache.state = ArtState::ready;
            return cache.bytes;
        }
    }
    const bool retryDue =
        cache.state == ArtState::failed && std::chrono::steady_clock::now() >= cache.retryAt;
    if (cache.state == ArtState::empty || retryDue)
        download(player);
    return cache.bytes;
}

void Bridge::download(Player& player) {
    if (!m_fetcher) {
        std::shared_ptr<Inbox> inbox = m_inbox;
        m_fetcher = std::make_unique<ArtworkFetcher>(
            [this, inbox](std::string url, ArtworkFetcher::Outcome outcome, std::string bytes) {
                inbox->post([this, url = std::move(url), outcome, bytes = std::move(bytes)]() mutable {
                    artworkFetched(url, outcome, std::move(bytes));
                });
            });
    }
    player.art.state = ArtState::downloading;
    m_fetcher->fetch(player.metadata.artUrl);
}

void Bridge::artworkFetched(const std::string& url, ArtworkFetcher::Outcome outcome, std::string bytes) {
    const UrlFingerprint source = fingerprintOf(url);
    auto shared = std::make_shared<const std::string>(std::move(bytes));
    bool updated = false;
    for (const auto& player : m_players) {
        ArtCache& cache = player->art;
        if (cache.state != ArtState::downloading || cache.source != source)
            continue;
        switch (outcome) {
        case ArtworkFetcher::Outcome::fetched:
        case ArtworkFetcher::Outcome::tooLarge:
            cache.state = ArtState::ready;
            cache.bytes = shared;
            cache.failures = 0;
            updated = true;
            break;
        case ArtworkFetcher::Outcome::failed: {
            // Servers come back; a cover that failed once is asked for again, less often each time.
            cache.state = ArtState::failed;
            const auto delay = std::min<std::chrono::steady_clock::duration>(
                m_artRetryDelay * (int64_t{1} << std::min(cache.failures, 16)), longestArtRetryDelay);
            cache.retryAt = std::chrono::steady_clock::now() + delay;
            ++cache.failures;
            break;
        }
        case ArtworkFetcher::Outcome::cancelled:
            // Given up for another player's cover; asked for again when this player's is needed.
            cache.state = ArtState::empty;
            break;
        }
    }
    // The new length changes the artwork key, so this record carries the picture.
    if (updated)
        refresh();
}

void Bridge::emitRecord(Player* player, double elapsedSeconds, double timestamp) {
    RecordFields fields;
    fields.player = player;
    fields.elapsedSeconds = elapsedSeconds;
    fields.timestamp = timestamp;

    uint64_t artLength = 0;
    ArtworkLocation location;
    std::shared_ptr<const std::string> cached;
    if (player) {
        location = locateArtwork(player->metadata.artUrl);
        if (location.scheme == ArtworkScheme::file) {
            artLength = artworkFileSize(location.path).value_or(0);
        } else if (location.scheme == ArtworkScheme::data || location.scheme == ArtworkScheme::http) {
            cached = cachedArtwork(*player);
            artLength = cached ? cached->size() : 0;
        } else {
            player->art = ArtCache{};
        }
    }
    // The fetcher works only for the cover shown now; anything else it does is wasted.
    if (m_fetcher && location.scheme != ArtworkScheme::http)
        m_fetcher->cancel();
    const std::string& title = player ? player->metadata.title : std::string();
    const std::string& artist = player ? player->metadata.artist : std::string();
    fields.artKey = makeArtKey(title, artist, artLength);

    std::optional<std::string> fileBytes;
    if (artLength > 0 && fields.artKey != m_lastArtKey) {
        if (location.scheme == ArtworkScheme::file) {
            fileBytes = readArtworkFile(location.path);
            // The file changed between the size check and the read: the bytes read decide the key.
            const uint64_t readLength = fileBytes ? fileBytes->size() : 0;
            if (readLength != artLength)
                fields.artKey = makeArtKey(title, artist, readLength);
            if (fileBytes && !fileBytes->empty())
                fields.art = &*fileBytes;
        } else {
            fields.art = cached.get();
        }
    }
    m_lastArtKey = fields.artKey;
    writeAll(STDOUT_FILENO, formatRecord(fields));
}

// Commands

int Bridge::onInbox(sd_event_source*, int, uint32_t, void* userdata) {
    auto* bridge = static_cast<Bridge*>(userdata);
    for (auto& task : bridge->m_inbox->take())
        task();
    return 0;
}

void Bridge::handlePiece(const std::string& piece) {
    // Commands typed before the players are known would go nowhere; they wait for the first record.
    if (!m_ready) {
        m_waitingPieces.push_back(piece);
        return;
    }
    execute(parseCommand(piece));
}

void Bridge::execute(const Command& command) {
    if (command.kind == CommandKind::ignored)
        return;
    if (command.kind == CommandKind::refresh) {
        m_lastArtKey.reset();
        refresh();
        return;
    }
    Player* player = currentPlayer();
    if (!player)
        return;
    switch (command.kind) {
    case CommandKind::play:
        return sendWithoutReply(*player, "Play", nullptr);
    case CommandKind::pause:
        return sendWithoutReply(*player, "Pause", nullptr);
    case CommandKind::toggle:
        return sendWithoutReply(*player, "PlayPause", nullptr);
    case CommandKind::next:
        return sendWithoutReply(*player, "Next", nullptr);
    case CommandKind::previous:
        return sendWithoutReply(*player, "Previous", nullptr);
    case CommandKind::seek: {
        // SetPosition names the track it means; without a track id the player would refuse it.
        const std::string trackId = player->metadata.trackId;
        if (!sd_bus_object_path_is_valid(trackId.c_str()))
            return;
        const int64_t microseconds = toMicroseconds(command.seconds * 1e6);
        return sendWithoutReply(*player, "SetPosition", [&](sd_bus_message* call) {
            return sd_bus_message_append(call, "ox", trackId.c_str(), microseconds);
        });
    }
    case CommandKind::ignored:
    case CommandKind::refresh:
        return;
    }
}

void Bridge::endOfInput() {
    m_inputEnded = true;
    if (m_ready || m_waitingPieces.empty())
        quit();
}

void Bridge::quit() {
    // Commands already handed to sd-bus still reach the bus; replies still pending are abandoned.
    sd_bus_flush(m_bus);
    _exit(0);
}

} // namespace tobrin::bridge
