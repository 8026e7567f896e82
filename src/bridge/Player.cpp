// SPDX-License-Identifier: GPL-3.0-or-later
#include "Player.h"

#include "Text.h"

#include <array>
#include <cerrno>
#include <cmath>

namespace tobrin::bridge {

namespace {

// One leniently typed property value: players disagree on the types of several MPRIS fields. Texts
// point into the message, which outlives the value, so a huge one costs nothing until it is copied.
struct Value {
    // Set for the s, o, g and ay variants.
    std::optional<std::string_view> text;
    // Set for an as variant; it may hold fewer entries than the message carried.
    std::optional<std::vector<std::string_view>> texts;
    // Set for every numeric D-Bus type, widened to double; 64-bit integers past 2^53 lose
    // precision.
    std::optional<double> number;
};

// Entries of a list past this many bytes are read over, not kept: the joined text is cut anyway.
constexpr size_t maximumListBytes = 4 * maximumTextCharacters;

// Leaves out untouched unless the read succeeded, so a failed read never yields a zero.
template <typename T> int readNumber(sd_bus_message* message, char type, std::optional<double>& out) {
    T value{};
    const int result = sd_bus_message_read_basic(message, type, &value);
    if (result > 0)
        out = static_cast<double>(value);
    return result;
}

// Keeps entries until the running count passes maximumListBytes. Each entry counts its size plus 2
// for the ", " that textOf adds. The entry that crosses the bound is still kept.
int readStringList(sd_bus_message* message, std::vector<std::string_view>& out) {
    int result = sd_bus_message_enter_container(message, SD_BUS_TYPE_ARRAY, "s");
    if (result <= 0)
        return result;
    const char* entry = nullptr;
    size_t kept = 0;
    while ((result = sd_bus_message_read_basic(message, SD_BUS_TYPE_STRING, &entry)) > 0) {
        // It uses continue rather than break: the remaining entries must still be consumed for the
        // array to be exited.
        if (kept > maximumListBytes)
            continue;
        out.emplace_back(entry);
        kept += out.back().size() + 2;
    }
    if (result < 0)
        return result;
    return sd_bus_message_exit_container(message);
}

// Reads the variant at the read position, whatever it holds; unknown contents are skipped.
int readValue(sd_bus_message* message, Value& value) {
    // Peeking gives the variant's inner signature. A zero result means no value is left where one
    // is required, which is reported as -EBADMSG.
    const char* contents = nullptr;
    int result = sd_bus_message_peek_type(message, nullptr, &contents);
    if (result <= 0)
        return result < 0 ? result : -EBADMSG;
    const std::string signature = contents ? contents : "";
    result = sd_bus_message_enter_container(message, SD_BUS_TYPE_VARIANT, signature.c_str());
    if (result <= 0)
        return result < 0 ? result : -EBADMSG;
    // All three are read as a C string, with the type code taken from the signature itself.
    if (signature == "s" || signature == "o" || signature == "g") {
        const char* text = nullptr;
        result = sd_bus_message_read_basic(message, signature[0], &text);
        if (result > 0)
            value.text = text;
    } else if (signature == "ay") {
        // A byte string is text in no declared encoding; the record writer repairs bad UTF-8.
        const void* bytes = nullptr;
        size_t size = 0;
        result = sd_bus_message_read_array(message, SD_BUS_TYPE_BYTE, &bytes, &size);
        // Unlike the other branches, a zero result still sets the text.
        if (result >= 0)
            value.text = std::string_view(static_cast<const char*>(bytes), size);
    } else if (signature == "as") {
        value.texts.emplace();
        result = readStringList(message, *value.texts);
    } else if (signature == "d") {
        result = readNumber<double>(message, 'd', value.number);
    } else if (signature == "x") {
        result = readNumber<int64_t>(message, 'x', value.number);
    } else if (signature == "t") {
        result = readNumber<uint64_t>(message, 't', value.number);
    } else if (signature == "i") {
        result = readNumber<int32_t>(message, 'i', value.number);
    } else if (signature == "u") {
        result = readNumber<uint32_t>(message, 'u', value.number);
    } else if (signature == "n") {
        result = readNumber<int16_t>(message, 'n', value.number);
    } else if (signature == "q") {
        result = readNumber<uint16_t>(message, 'q', value.number);
    } else if (signature == "y") {
        result = readNumber<uint8_t>(message, 'y', value.number);
    } else {
        // Unknown contents are skipped whole so the container can still be exited; the value keeps
        // neither text nor number.
        result = sd_bus_message_skip(message, signature.c_str());
    }
    if (result < 0)
        return result;
    return sd_bus_message_exit_container(message);
}

// Copies only the prefix that characterPrefixLength allows for maximumTextCharacters characters.
std::string cutText(std::string_view text) {
    return std::string(text.substr(0, characterPrefixLength(text, maximumTextCharacters)));
}

// A text for the records, cut to the character limit; a list of texts is joined first.
std::optional<std::string> textOf(const Value& value) {
    // A single text wins over a list.
    if (value.text)
        return cutText(*value.text);
    if (!value.texts)
        return std::nullopt;
    std::string joined;
    for (const std::string_view entry : *value.texts) {
        // Each entry is also capped at maximumListBytes. So joined stays at most 4000 + 2 + 4000 =
        // 8002 bytes before the final cut.
        if (joined.size() > maximumListBytes)
            break;
        if (!joined.empty())
            joined += ", ";
        joined += entry.substr(0, maximumListBytes);
    }
    return cutText(joined);
}

// A track id and an artwork URL are used whole or not at all: cut, they would name something else.
std::string trackIdOf(const Value& value) {
    // A missing or oversized id becomes empty, never shortened.
    if (!value.text || value.text->size() > maximumTrackIdBytes)
        return {};
    return std::string(*value.text);
}

// Checked before the copy, so a refused URL of many megabytes is never held twice.
std::string artUrlOf(const Value& value) {
    if (!value.text || !isAcceptableArtworkUrl(*value.text))
        return {};
    return std::string(*value.text);
}

// The value is a variant holding a{sv}; the function enters the variant, the array and each entry
// in turn. Known keys fill the fields, and others are read and dropped. Absent keys keep their
// defaults, so each update replaces the whole metadata.
int readMetadata(sd_bus_message* message, Metadata& metadata) {
    int result = sd_bus_message_enter_container(message, SD_BUS_TYPE_VARIANT, "a{sv}");
    if (result <= 0) {
        // Not a dictionary: treat as empty metadata rather than failing the whole update.
        if (result == 0 || result == -ENXIO)
            return sd_bus_message_skip(message, "v");
        return result;
    }
    result = sd_bus_message_enter_container(message, SD_BUS_TYPE_ARRAY, "{sv}");
    if (result < 0)
        return result;
    while ((result = sd_bus_message_enter_container(message, SD_BUS_TYPE_DICT_ENTRY, "sv")) > 0) {
        const char* key = nullptr;
        result = sd_bus_message_read_basic(message, SD_BUS_TYPE_STRING, &key);
        if (result < 0)
            return result;
        Value value;
        result = readValue(message, value);
        if (result < 0)
            return result;
        const std::string_view name = key;
        if (name == "xesam:title") {
            // A title that is present but not text, such as a number, becomes empty.
            metadata.title = textOf(value).value_or("");
        } else if (name == "xesam:artist") {
            metadata.artist = textOf(value).value_or("");
        } else if (name == "xesam:album") {
            metadata.album = textOf(value).value_or("");
        } else if (name == "mpris:trackid") {
            metadata.trackId = trackIdOf(value);
        } else if (name == "mpris:artUrl") {
            metadata.artUrl = artUrlOf(value);
        } else if (name == "mpris:length" && value.number) {
            metadata.lengthSeconds = *value.number / 1e6;
        }
        result = sd_bus_message_exit_container(message);
        if (result < 0)
            return result;
    }
    // The loop ends with 0 at the end of the array; only a negative result is an error.
    if (result < 0)
        return result;
    // Two exits are needed: one for the array and one for the variant.
    result = sd_bus_message_exit_container(message);
    if (result < 0)
        return result;
    return sd_bus_message_exit_container(message);
}

} // namespace

// Example: 2.5 gives 3, since llround rounds halves away from zero, and 1.5e19 gives INT64_MAX.
// The bound 9.2e18 lies below the int64 limit, so llround always receives a value that fits.
int64_t toMicroseconds(double value) {
    // Saturate instead of converting out of range, which would be undefined.
    if (!(value == value))
        return 0;
    if (value >= 9.2e18)
        return INT64_MAX;
    if (value <= -9.2e18)
        return INT64_MIN;
    return static_cast<int64_t>(std::llround(value));
}

// Adds the steady time passed since the stored position, times the rate (1.0 when the player gave
// none). Example: 10000000 µs stored 2.5 s ago at rate 2 gives 15 s. When the player is not
// playing, or no position was ever stamped, the stored value comes back unchanged.
double Player::positionSecondsAt(std::chrono::steady_clock::time_point now) const {
    double seconds = static_cast<double>(positionMicroseconds) / 1e6;
    if (isPlaying() && positionAt != std::chrono::steady_clock::time_point{}) {
        const double passed = std::chrono::duration<double>(now - positionAt).count();
        seconds += passed * rate.value_or(1.0);
    }
    return seconds;
}

bool isProxyPlayerName(std::string_view busName) {
    static constexpr std::array<std::string_view, 1> proxies{"org.mpris.MediaPlayer2.playerctld"};
    for (const std::string_view proxy : proxies) {
        // The index is reached only for a longer name, since a name of equal length already passed
        // the first test. So "playerctld.x" matches but "playerctldx" does not.
        if (busName == proxy || (busName.starts_with(proxy) && busName[proxy.size()] == '.'))
            return true;
    }
    return false;
}

// Only loaded players take part. The strict > comparison keeps the earlier player on a tie. With
// an empty list, or no loaded player, the result is nullptr.
Player* choosePlayer(const std::vector<std::unique_ptr<Player>>& players) {
    Player* playing = nullptr;
    Player* latest = nullptr;
    for (const auto& player : players) {
        if (!player->loaded)
            continue;
        if (player->isPlaying() && (!playing || player->startedPlaying > playing->startedPlaying))
            playing = player.get();
        if (!latest || player->changed > latest->changed)
            latest = player.get();
    }
    return playing ? playing : latest;
}

// Example: with the sequence at 7, a message turning Paused into Playing sets changed to 8 and
// startedPlaying to 9. A start of playback therefore always orders after the status change in the
// same message.
int applyPlayerProperties(sd_bus_message* message, Player& player, uint64_t& sequence,
                          PropertyChanges& changes) {
    int result = sd_bus_message_enter_container(message, SD_BUS_TYPE_ARRAY, "{sv}");
    if (result < 0)
        return result;
    const bool wasPlaying = player.isPlaying();
    bool trackChanged = false;
    while ((result = sd_bus_message_enter_container(message, SD_BUS_TYPE_DICT_ENTRY, "sv")) > 0) {
        const char* key = nullptr;
        result = sd_bus_message_read_basic(message, SD_BUS_TYPE_STRING, &key);
        if (result < 0)
            return result;
        const std::string_view name = key;
        if (name == "Metadata") {
            Metadata metadata;
            result = readMetadata(message, metadata);
            if (result < 0)
                return result;
            // Metadata is compared as a whole, so metadata that is sent again unchanged does not
            // move the player in the order.
            if (!(metadata == player.metadata)) {
                player.metadata = std::move(metadata);
                trackChanged = true;
            }
        } else {
            Value value;
            result = readValue(message, value);
            if (result < 0)
                return result;
            // A status change counts like a track change: it marks the update relevant and renews
            // changed.
            if (name == "PlaybackStatus" && value.text && *value.text != player.status) {
                player.status = cutText(*value.text);
                trackChanged = true;
            } else if (name == "Rate" && value.number && value.number != player.rate) {
                player.rate = value.number;
                changes.relevant = true;
            } else if (name == "Position" && value.number) {
                player.positionMicroseconds = toMicroseconds(*value.number);
                player.positionAt = std::chrono::steady_clock::now();
            }
        }
        result = sd_bus_message_exit_container(message);
        if (result < 0)
            return result;
    }
    if (result < 0)
        return result;
    if (trackChanged) {
        changes.relevant = true;
        player.changed = ++sequence;
    }
    // This is compared against the status before the message, so a player that was already playing
    // keeps its place.
    if (player.isPlaying() && !wasPlaying)
        player.startedPlaying = ++sequence;
    return sd_bus_message_exit_container(message);
}

// Yields nullopt both on a read error and when the variant held no number.
std::optional<double> readNumberVariant(sd_bus_message* message) {
    Value value;
    if (readValue(message, value) < 0)
        return std::nullopt;
    return value.number;
}

// Yields nullopt on a read error or for a non-text value such as a number.
std::optional<std::string> readTextVariant(sd_bus_message* message) {
    Value value;
    if (readValue(message, value) < 0)
        return std::nullopt;
    return textOf(value);
}

} // namespace tobrin::bridge
