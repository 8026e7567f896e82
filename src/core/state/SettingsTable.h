#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string_view>

#include <QString>
#include <QVariant>

// Every value Tobrin keeps in the user's settings file. Each entry drives the
// NotchState property of the same name (unless it names another), which reads
// its value at start and writes it back on every set; the settings view lists
// the same entries.
//
// Adding a setting is one line in `table`, plus the property on NotchState:
// its Q_PROPERTY, its change signal and a getter and setter that name the key.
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
    std::string_view property;

    QString keyName() const { return QString::fromLatin1(key.data(), static_cast<qsizetype>(key.size())); }
    // An invalid QVariant for a text without a registered default.
    QVariant registeredDefault() const;
};

constexpr Definition flag(std::string_view key, bool registeredDefault, std::string_view property = {}) {
    return {key, Type::flag, registeredDefault, std::nullopt, property.empty() ? key : property};
}

constexpr Definition text(std::string_view key, std::optional<std::u16string_view> registeredDefault,
                          std::string_view property = {}) {
    return {key, Type::text, false, registeredDefault, property.empty() ? key : property};
}

// In the order the defaults are registered.
inline constexpr std::array table{
    flag("hoverOpens", true),    flag("haptics", true),         flag("rememberTab", false),
    flag("showMenuIcon", true),  flag("showMusic", true),       flag("lyricsOn", false),
    flag("lyricsBelow", false),  flag("artColor", true),        flag("showVolume", true),
    flag("showPower", true),     flag("showDevices", true),     flag("showCapsLock", true),
    flag("timerSound", true),    text("accentName", u"Amber"),  flag("lockScreenMusic", true),
    flag("meetingAlerts", true), flag("downloadAlerts", false), flag("quietFullScreen", true),
    text("notes", std::nullopt),
};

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

} // namespace Settings
