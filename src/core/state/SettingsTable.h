// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string_view>

#include <QString>
#include <QVariant>

// Every value Tobrin keeps in the user's settings file, one line each, in the
// order the defaults are registered: the kind (a flag, a free text, or a text
// with a fixed set of values whose getter and setter NotchState writes by
// hand), the key, the key with a capital for the setter's name, and the
// registered default. Each line becomes an entry of Settings::table and a
// NotchState property of the key's name, with its change signal, getter and
// setter, read at start and written back on every set; so adding a setting is
// one line here plus its use.
//
// notchPlacement: "belowPanel" hangs the notch from the lower edge of a top
// panel, "topEdge" from the screen's top edge over the panel's centre; a
// stored value that names neither reads as the default, and setting one is
// ignored.
// calendarAccess: the user agreed to show their calendar ("Show my calendar").
// calendarPaths: calendar files and folders the user added, one path per line.
// hideWhenIdle: with no song, countdown, lock or peek nothing is drawn; a thin
// strip at the top still opens the card on hover.
// pointerHintShown: the first-start hint that resting the pointer opens the
// card has been seen, so it never shows again.
#define TOBRIN_SETTINGS(X)                                                                                   \
    X(flag, hoverOpens, HoverOpens, true)                                                                    \
    X(flag, haptics, Haptics, true)                                                                          \
    X(flag, rememberTab, RememberTab, false)                                                                 \
    X(flag, showMenuIcon, ShowMenuIcon, true)                                                                \
    X(flag, showMusic, ShowMusic, true)                                                                      \
    X(flag, lyricsOn, LyricsOn, false)                                                                       \
    X(flag, lyricsBelow, LyricsBelow, false)                                                                 \
    X(flag, artColor, ArtColor, true)                                                                        \
    X(flag, showVolume, ShowVolume, true)                                                                    \
    X(flag, showPower, ShowPower, true)                                                                      \
    X(flag, showDevices, ShowDevices, true)                                                                  \
    X(flag, showCapsLock, ShowCapsLock, true)                                                                \
    X(flag, timerSound, TimerSound, true)                                                                    \
    X(text, accentName, AccentName, u"Amber")                                                                \
    X(flag, lockScreenMusic, LockScreenMusic, true)                                                          \
    X(flag, meetingAlerts, MeetingAlerts, true)                                                              \
    X(flag, downloadAlerts, DownloadAlerts, false)                                                           \
    X(flag, quietFullScreen, QuietFullScreen, true)                                                          \
    X(text, notes, Notes, std::nullopt)                                                                      \
    X(choice, notchPlacement, NotchPlacement, u"belowPanel")                                                 \
    X(flag, calendarAccess, CalendarAccess, false)                                                           \
    X(text, calendarPaths, CalendarPaths, std::nullopt)                                                      \
    X(flag, pointerHintShown, PointerHintShown, false)                                                       \
    X(flag, hideWhenIdle, HideWhenIdle, false)

// Settings the updater keeps itself: lines of the same table, for their keys
// and defaults, without a NotchState property.
//
// lastRunVersion: the version that ran last, to tell a launch after an update.
#define TOBRIN_UPDATER_SETTINGS(X)                                                                           \
    X(flag, autoUpdate, AutoUpdate, true)                                                                    \
    X(text, lastRunVersion, LastRunVersion, std::nullopt)

namespace Settings {

enum class Type { flag, text };

struct Definition {
    std::string_view key;
    Type type = Type::flag;
    // The registered default, which a read returns while the user has never
    // chosen a value (or the stored one cannot be read).
    bool flagDefault = false;
    // A text without a registered default reads as the empty text.
    std::optional<std::u16string_view> textDefault;
    // The NotchState property the setting drives; empty when another model keeps it.
    std::string_view property;

    QString keyName() const { return QString::fromLatin1(key.data(), static_cast<qsizetype>(key.size())); }
    // An invalid QVariant for a text without a registered default.
    QVariant registeredDefault() const;
};

constexpr Definition flag(std::string_view key, bool registeredDefault, std::string_view property) {
    return {key, Type::flag, registeredDefault, std::nullopt, property};
}

constexpr Definition text(std::string_view key, std::optional<std::u16string_view> registeredDefault,
                          std::string_view property) {
    return {key, Type::text, false, registeredDefault, property};
}

constexpr Definition choice(std::string_view key, std::optional<std::u16string_view> registeredDefault,
                            std::string_view property) {
    return text(key, registeredDefault, property);
}

#define TOBRIN_SETTING_DEFINITION(kind, key, Key, registeredDefault) kind(#key, registeredDefault, #key),
#define TOBRIN_UNBOUND_SETTING_DEFINITION(kind, key, Key, registeredDefault)                                 \
    kind(#key, registeredDefault, {}),
inline constexpr std::array table{TOBRIN_SETTINGS(TOBRIN_SETTING_DEFINITION)
                                      TOBRIN_UPDATER_SETTINGS(TOBRIN_UNBOUND_SETTING_DEFINITION)};
#undef TOBRIN_SETTING_DEFINITION
#undef TOBRIN_UNBOUND_SETTING_DEFINITION

// A setting picked by key at compile time, so a mistyped key or a key of the
// other type does not build.
struct Flag {
    std::size_t index;
};
struct Text {
    std::size_t index;
};

consteval std::size_t indexOf(std::string_view key, Type type) {
    for (std::size_t i = 0; i < table.size(); ++i) {
        if (table[i].key == key && table[i].type == type)
            return i;
    }
    throw "no setting of this type has this key";
}

consteval Flag flagNamed(std::string_view key) {
    return {indexOf(key, Type::flag)};
}

consteval Text textNamed(std::string_view key) {
    return {indexOf(key, Type::text)};
}

// The key a setting is stored under.
inline QString keyOf(Flag flag) {
    return table[flag.index].keyName();
}
inline QString keyOf(Text text) {
    return table[text.index].keyName();
}

// Every registered default of the table, keyed by setting.
QVariantMap registeredDefaults();

} // namespace Settings
