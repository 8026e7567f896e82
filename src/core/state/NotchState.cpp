// SPDX-License-Identifier: GPL-3.0-or-later
#include "NotchState.h"

#include "core/state/Theme.h"

#include <algorithm>

// The defaults are registered before the loop reads each table entry into the cache, so unset keys
// read as their registered defaults.
NotchState::NotchState(SettingsStore& store, Scheduler& scheduler, QObject* parent)
    : QObject(parent), m_defaults(store), m_scheduler(scheduler) {
    m_defaults.registerDefaults(Settings::registeredDefaults());
    for (std::size_t i = 0; i < Settings::table.size(); ++i)
        m_settings[i] = read(Settings::table[i]);
}

// A flag reads as a bool. A text with no stored value reads as an empty string.
QVariant NotchState::read(const Settings::Definition& setting) const {
    switch (setting.type) {
    case Settings::Type::flag:
        return m_defaults.boolValue(setting.keyName());
    case Settings::Type::text:
        return m_defaults.stringValue(setting.keyName()).value_or(QString());
    }
    // Reached only for a type the switch does not list; it gives a null QVariant.
    return {};
}

// Returns whether the cached value changed, so the generated setters emit their signal only then,
// though the store is written either way.
bool NotchState::store(std::size_t index, const QVariant& value) {
    const Settings::Definition& setting = Settings::table[index];
    const bool differs = m_settings[index] != value;
    m_settings[index] = value;
    // Written even when unchanged: the store always holds what the user last chose.
    switch (setting.type) {
    case Settings::Type::flag:
        m_defaults.setBool(setting.keyName(), value.toBool());
        break;
    case Settings::Type::text:
        m_defaults.setString(setting.keyName(), value.toString());
        break;
    }
    return differs;
}

// The getters and setters of the table's flags and free texts; the choices
// check their values by hand below.
#define TOBRIN_SETTING_DEFINE_flag(key, Key)                                                                 \
    bool NotchState::key() const {                                                                           \
        return setting(Settings::flagNamed(#key));                                                           \
    }                                                                                                        \
    void NotchState::set##Key(bool value) {                                                                  \
        if (store(Settings::flagNamed(#key), value))                                                         \
            emit key##Changed(value);                                                                        \
    }
#define TOBRIN_SETTING_DEFINE_text(key, Key)                                                                 \
    QString NotchState::key() const {                                                                        \
        return setting(Settings::textNamed(#key));                                                           \
    }                                                                                                        \
    void NotchState::set##Key(const QString& value) {                                                        \
        if (store(Settings::textNamed(#key), value))                                                         \
            emit key##Changed(value);                                                                        \
    }
// Choices expand to nothing here; each has hand-written accessors that validate the value, such as
// notchPlacement below.
#define TOBRIN_SETTING_DEFINE_choice(key, Key)
// Dispatches each entry of the settings list to the definition macro for its kind.
#define TOBRIN_SETTING_DEFINE(kind, key, Key, registeredDefault) TOBRIN_SETTING_DEFINE_##kind(key, Key)
TOBRIN_SETTINGS(TOBRIN_SETTING_DEFINE)
#undef TOBRIN_SETTING_DEFINE

namespace {

// Only these two placements are accepted.
bool isNotchPlacement(const QString& placement) {
    return placement == QLatin1String("belowPanel") || placement == QLatin1String("topEdge");
}

} // namespace

QString NotchState::notchPlacement() const {
    const QString placement = setting(Settings::textNamed("notchPlacement"));
    // A stored value outside the two, including an empty one, reads as "belowPanel".
    return isNotchPlacement(placement) ? placement : QStringLiteral("belowPanel");
}

void NotchState::setNotchPlacement(const QString& placement) {
    // An unknown placement is dropped without being stored or signalled.
    if (isNotchPlacement(placement) && store(Settings::textNamed("notchPlacement"), placement))
        emit notchPlacementChanged(placement);
}

// Like the other plain setters below, this emits only on an actual change.
void NotchState::setTab(Tab tab) {
    if (m_tab == tab)
        return;
    m_tab = tab;
    emit tabChanged(tab);
}

void NotchState::setNotchSize(QSizeF size) {
    if (m_notchSize == size)
        return;
    m_notchSize = size;
    emit notchSizeChanged(size);
}

void NotchState::setSettingsPage(const QString& page) {
    if (m_settingsPage == page)
        return;
    m_settingsPage = page;
    emit settingsPageChanged(page);
}

void NotchState::setQuiet(bool quiet) {
    if (m_quiet == quiet)
        return;
    m_quiet = quiet;
    emit quietChanged(quiet);
}

void NotchState::setDownloadsNote(const QString& note) {
    if (m_downloadsNote == note)
        return;
    m_downloadsNote = note;
    emit downloadsNoteChanged(note);
}

void NotchState::setHeldOpen(bool held) {
    if (m_heldOpen == held)
        return;
    m_heldOpen = held;
    emit heldOpenChanged(held);
}

void NotchState::setPeek(std::optional<Peek> peek) {
    if (m_peek == peek)
        return;
    m_peek = std::move(peek);
    emit peekChanged();
}

// The tab is switched even when the card is already open, but the open signal fires only on the
// closed-to-open step.
void NotchState::open(std::optional<Tab> tab) {
    if (tab)
        setTab(*tab);
    if (m_isOpen)
        return;
    // A showing peek is cleared before the card opens, so listeners of isOpenChanged never see
    // both at once.
    setPeek(std::nullopt);
    m_isOpen = true;
    emit isOpenChanged(true);
    // Linux has no haptic feedback: the "haptics" setting is kept for the
    // settings file but has nothing to drive here.
}

void NotchState::close() {
    if (!m_isOpen)
        return;
    m_isOpen = false;
    // heldOpen is cleared before isOpenChanged(false) fires, so listeners of the close see a card
    // no longer held.
    setHeldOpen(false);
    emit isOpenChanged(false);
    // Remembering the tab remembers the settings page too, so the card reopens
    // exactly where the user left it.
    if (rememberTab())
        return;
    // Without rememberTab, the tab falls back to whatever tabAfterClosing gives, and the settings
    // page goes back to "Notch".
    setTab(tabAfterClosing(m_tab));
    setSettingsPage(QStringLiteral("Notch"));
}

QColor NotchState::accent() const {
    return Theme::accentNamed(accentName());
}

// Does nothing while the card is open. While quiet, only peeks exempt from quiet show.
void NotchState::showPeek(const Peek& peek, double seconds) {
    if (m_isOpen)
        return;
    if (m_quiet && !peek.isQuietExempt())
        return;
    // Each peek takes a new token. An older peek's expiry finds a later token and leaves the newer
    // peek in place. For example, peek A takes token 1 and peek B takes 2; when A's timer fires, 2
    // differs from 1, so B stays.
    const int token = ++m_peekToken;
    m_peekSeconds = seconds;
    setPeek(peek);
    m_peekExpiry = m_scheduler.after(seconds, [this, token] {
        if (m_peekToken == token)
            setPeek(std::nullopt);
    });
}

// Example with a 185 x 32 notch, so wide is 277: a row peek gives 320 x 66, any other peek 277 x
// 32, a lyric 380 x 62, music, a timer or a lock 277 x 32, and nothing live the bare 185 x 32.
QSizeF NotchState::closedSize(const Live& live) const {
    const double width = m_notchSize.width();
    const double height = m_notchSize.height();
    const double wide = width + 92;
    if (m_peek && m_peek->isRow())
        return {std::max(wide, 320.0), height + 34};
    if (m_peek)
        return {wide, height};
    // A lyric is not shown while the keyboard is locked; the lock then falls to the plain wide
    // case below.
    if (live.lyric && !live.locked)
        return {std::max(wide, 380.0), height + 30};
    if (live.timer || live.locked || (live.music && showMusic()))
        return {wide, height};
    return {width, height};
}

double NotchState::ear(const Live& live) const {
    // Closed ears appear only when the closed shape is wider than the bare notch; the open card
    // always has 14-point ears.
    if (m_isOpen)
        return 14;
    return closedSize(live).width() > m_notchSize.width() ? 6 : 0;
}
