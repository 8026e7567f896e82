#include "NotchState.h"

#include "core/state/Theme.h"

#include <algorithm>

NotchState::NotchState(SettingsStore& store, Scheduler& scheduler, QObject* parent)
    : QObject(parent), m_defaults(store), m_scheduler(scheduler) {
    m_defaults.registerDefaults({
        {QStringLiteral("hoverOpens"), true},
        {QStringLiteral("haptics"), true},
        {QStringLiteral("rememberTab"), false},
        {QStringLiteral("showMenuIcon"), true},
        {QStringLiteral("showMusic"), true},
        {QStringLiteral("lyricsOn"), false},
        {QStringLiteral("lyricsBelow"), false},
        {QStringLiteral("artColor"), true},
        {QStringLiteral("showVolume"), true},
        {QStringLiteral("showPower"), true},
        {QStringLiteral("showDevices"), true},
        {QStringLiteral("showCapsLock"), true},
        {QStringLiteral("timerSound"), true},
        {QStringLiteral("accentName"), QStringLiteral("Amber")},
        {QStringLiteral("lockScreenMusic"), true},
        {QStringLiteral("meetingAlerts"), true},
        {QStringLiteral("downloadAlerts"), false},
        {QStringLiteral("quietFullScreen"), true},
        {QStringLiteral("notchPlacement"), QStringLiteral("belowPanel")},
    });
    m_hoverOpens = m_defaults.boolValue(QStringLiteral("hoverOpens"));
    m_haptics = m_defaults.boolValue(QStringLiteral("haptics"));
    m_rememberTab = m_defaults.boolValue(QStringLiteral("rememberTab"));
    m_showMenuIcon = m_defaults.boolValue(QStringLiteral("showMenuIcon"));
    m_showMusic = m_defaults.boolValue(QStringLiteral("showMusic"));
    m_lyricsOn = m_defaults.boolValue(QStringLiteral("lyricsOn"));
    m_lyricsBelow = m_defaults.boolValue(QStringLiteral("lyricsBelow"));
    m_artColor = m_defaults.boolValue(QStringLiteral("artColor"));
    m_showVolume = m_defaults.boolValue(QStringLiteral("showVolume"));
    m_showPower = m_defaults.boolValue(QStringLiteral("showPower"));
    m_showDevices = m_defaults.boolValue(QStringLiteral("showDevices"));
    m_showCapsLock = m_defaults.boolValue(QStringLiteral("showCapsLock"));
    m_timerSound = m_defaults.boolValue(QStringLiteral("timerSound"));
    m_lockScreenMusic = m_defaults.boolValue(QStringLiteral("lockScreenMusic"));
    m_meetingAlerts = m_defaults.boolValue(QStringLiteral("meetingAlerts"));
    m_downloadAlerts = m_defaults.boolValue(QStringLiteral("downloadAlerts"));
    m_quietFullScreen = m_defaults.boolValue(QStringLiteral("quietFullScreen"));
    m_accentName = m_defaults.stringValue(QStringLiteral("accentName")).value_or(QStringLiteral("Amber"));
    m_notes = m_defaults.stringValue(QStringLiteral("notes")).value_or(QString());
    // A hand-edited value that names no placement reads as the default.
    const QString placement = m_defaults.stringValue(QStringLiteral("notchPlacement")).value_or(QString());
    if (isNotchPlacement(placement))
        m_notchPlacement = placement;
}

bool NotchState::isNotchPlacement(const QString& placement) {
    return placement == QLatin1String("belowPanel") || placement == QLatin1String("topEdge");
}

void NotchState::storeBool(bool& field, bool value, const QString& key, void (NotchState::*changed)(bool)) {
    const bool differs = field != value;
    field = value;
    // Written even when unchanged: the store always holds what the user last chose.
    m_defaults.setBool(key, value);
    if (differs)
        emit(this->*changed)(value);
}

void NotchState::setHoverOpens(bool value) {
    storeBool(m_hoverOpens, value, QStringLiteral("hoverOpens"), &NotchState::hoverOpensChanged);
}

void NotchState::setHaptics(bool value) {
    storeBool(m_haptics, value, QStringLiteral("haptics"), &NotchState::hapticsChanged);
}

void NotchState::setRememberTab(bool value) {
    storeBool(m_rememberTab, value, QStringLiteral("rememberTab"), &NotchState::rememberTabChanged);
}

void NotchState::setShowMenuIcon(bool value) {
    storeBool(m_showMenuIcon, value, QStringLiteral("showMenuIcon"), &NotchState::showMenuIconChanged);
}

void NotchState::setShowMusic(bool value) {
    storeBool(m_showMusic, value, QStringLiteral("showMusic"), &NotchState::showMusicChanged);
}

void NotchState::setLyricsOn(bool value) {
    storeBool(m_lyricsOn, value, QStringLiteral("lyricsOn"), &NotchState::lyricsOnChanged);
}

void NotchState::setLyricsBelow(bool value) {
    storeBool(m_lyricsBelow, value, QStringLiteral("lyricsBelow"), &NotchState::lyricsBelowChanged);
}

void NotchState::setArtColor(bool value) {
    storeBool(m_artColor, value, QStringLiteral("artColor"), &NotchState::artColorChanged);
}

void NotchState::setShowVolume(bool value) {
    storeBool(m_showVolume, value, QStringLiteral("showVolume"), &NotchState::showVolumeChanged);
}

void NotchState::setShowPower(bool value) {
    storeBool(m_showPower, value, QStringLiteral("showPower"), &NotchState::showPowerChanged);
}

void NotchState::setShowDevices(bool value) {
    storeBool(m_showDevices, value, QStringLiteral("showDevices"), &NotchState::showDevicesChanged);
}

void NotchState::setShowCapsLock(bool value) {
    storeBool(m_showCapsLock, value, QStringLiteral("showCapsLock"), &NotchState::showCapsLockChanged);
}

void NotchState::setTimerSound(bool value) {
    storeBool(m_timerSound, value, QStringLiteral("timerSound"), &NotchState::timerSoundChanged);
}

void NotchState::setLockScreenMusic(bool value) {
    storeBool(m_lockScreenMusic, value, QStringLiteral("lockScreenMusic"),
              &NotchState::lockScreenMusicChanged);
}

void NotchState::setMeetingAlerts(bool value) {
    storeBool(m_meetingAlerts, value, QStringLiteral("meetingAlerts"), &NotchState::meetingAlertsChanged);
}

void NotchState::setDownloadAlerts(bool value) {
    storeBool(m_downloadAlerts, value, QStringLiteral("downloadAlerts"), &NotchState::downloadAlertsChanged);
}

void NotchState::setQuietFullScreen(bool value) {
    storeBool(m_quietFullScreen, value, QStringLiteral("quietFullScreen"),
              &NotchState::quietFullScreenChanged);
}

void NotchState::setAccentName(const QString& name) {
    const bool differs = m_accentName != name;
    m_accentName = name;
    m_defaults.setString(QStringLiteral("accentName"), name);
    if (differs)
        emit accentNameChanged(name);
}

void NotchState::setNotchPlacement(const QString& placement) {
    if (!isNotchPlacement(placement))
        return;
    const bool differs = m_notchPlacement != placement;
    m_notchPlacement = placement;
    m_defaults.setString(QStringLiteral("notchPlacement"), placement);
    if (differs)
        emit notchPlacementChanged(placement);
}

void NotchState::setNotes(const QString& notes) {
    const bool differs = m_notes != notes;
    m_notes = notes;
    m_defaults.setString(QStringLiteral("notes"), notes);
    if (differs)
        emit notesChanged(notes);
}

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

void NotchState::setPeek(std::optional<Peek> peek) {
    if (m_peek == peek)
        return;
    m_peek = std::move(peek);
    emit peekChanged();
}

void NotchState::open(std::optional<Tab> tab) {
    if (tab)
        setTab(*tab);
    if (m_isOpen)
        return;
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
    emit isOpenChanged(false);
    if (!m_rememberTab || m_tab == Tab::settings)
        setTab(Tab::home);
    setSettingsPage(QStringLiteral("Notch"));
}

QColor NotchState::accent() const {
    return Theme::accentNamed(m_accentName);
}

void NotchState::showPeek(const Peek& peek, double seconds) {
    if (m_isOpen)
        return;
    if (m_quiet && !peek.isQuietExempt())
        return;
    const int token = ++m_peekToken;
    setPeek(peek);
    m_peekExpiry = m_scheduler.after(seconds, [this, token] {
        if (m_peekToken == token)
            setPeek(std::nullopt);
    });
}

QSizeF NotchState::closedSize(const Live& live) const {
    const double width = m_notchSize.width();
    const double height = m_notchSize.height();
    const double wide = width + 92;
    if (m_peek && m_peek->isRow())
        return {std::max(wide, 320.0), height + 34};
    if (m_peek)
        return {wide, height};
    if (live.lyric && !live.locked)
        return {std::max(wide, 380.0), height + 30};
    if (live.timer || live.locked || (live.music && m_showMusic))
        return {wide, height};
    return {width, height};
}

double NotchState::ear(const Live& live) const {
    if (m_isOpen)
        return 14;
    return closedSize(live).width() > m_notchSize.width() ? 6 : 0;
}
