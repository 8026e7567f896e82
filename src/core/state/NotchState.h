#pragma once

#include "core/state/Peek.h"
#include "core/state/SettingsTable.h"
#include "core/state/SettingsWithDefaults.h"
#include "core/state/Tab.h"
#include "platform/Scheduler.h"

#include <array>
#include <optional>

#include <QColor>
#include <QObject>
#include <QSizeF>

class SettingsStore;

// The central state of the notch: open or closed and on which tab, the current
// peek, the measured notch size, the quiet flag and every user setting. Each
// setting is an entry of Settings::table, read once at start and written back
// on every set.
class NotchState final : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool isOpen READ isOpen NOTIFY isOpenChanged)
    Q_PROPERTY(Tab tab READ tab WRITE setTab NOTIFY tabChanged)
    Q_PROPERTY(QSizeF notchSize READ notchSize WRITE setNotchSize NOTIFY notchSizeChanged)
    Q_PROPERTY(QString settingsPage READ settingsPage WRITE setSettingsPage NOTIFY settingsPageChanged)
    Q_PROPERTY(bool hoverOpens READ hoverOpens WRITE setHoverOpens NOTIFY hoverOpensChanged)
    Q_PROPERTY(bool haptics READ haptics WRITE setHaptics NOTIFY hapticsChanged)
    Q_PROPERTY(bool rememberTab READ rememberTab WRITE setRememberTab NOTIFY rememberTabChanged)
    Q_PROPERTY(bool showMenuIcon READ showMenuIcon WRITE setShowMenuIcon NOTIFY showMenuIconChanged)
    Q_PROPERTY(bool showMusic READ showMusic WRITE setShowMusic NOTIFY showMusicChanged)
    Q_PROPERTY(bool lyricsOn READ lyricsOn WRITE setLyricsOn NOTIFY lyricsOnChanged)
    Q_PROPERTY(bool lyricsBelow READ lyricsBelow WRITE setLyricsBelow NOTIFY lyricsBelowChanged)
    Q_PROPERTY(bool artColor READ artColor WRITE setArtColor NOTIFY artColorChanged)
    Q_PROPERTY(bool showVolume READ showVolume WRITE setShowVolume NOTIFY showVolumeChanged)
    Q_PROPERTY(bool showPower READ showPower WRITE setShowPower NOTIFY showPowerChanged)
    Q_PROPERTY(bool showDevices READ showDevices WRITE setShowDevices NOTIFY showDevicesChanged)
    Q_PROPERTY(bool showCapsLock READ showCapsLock WRITE setShowCapsLock NOTIFY showCapsLockChanged)
    Q_PROPERTY(bool timerSound READ timerSound WRITE setTimerSound NOTIFY timerSoundChanged)
    Q_PROPERTY(QString accentName READ accentName WRITE setAccentName NOTIFY accentNameChanged)
    Q_PROPERTY(
        QString notchPlacement READ notchPlacement WRITE setNotchPlacement NOTIFY notchPlacementChanged)
    Q_PROPERTY(
        bool lockScreenMusic READ lockScreenMusic WRITE setLockScreenMusic NOTIFY lockScreenMusicChanged)
    Q_PROPERTY(bool meetingAlerts READ meetingAlerts WRITE setMeetingAlerts NOTIFY meetingAlertsChanged)
    Q_PROPERTY(bool downloadAlerts READ downloadAlerts WRITE setDownloadAlerts NOTIFY downloadAlertsChanged)
    Q_PROPERTY(
        bool quietFullScreen READ quietFullScreen WRITE setQuietFullScreen NOTIFY quietFullScreenChanged)
    Q_PROPERTY(QString notes READ notes WRITE setNotes NOTIFY notesChanged)
    Q_PROPERTY(bool calendarAccess READ calendarAccess WRITE setCalendarAccess NOTIFY calendarAccessChanged)
    Q_PROPERTY(QString calendarPaths READ calendarPaths WRITE setCalendarPaths NOTIFY calendarPathsChanged)
    Q_PROPERTY(bool quiet READ quiet WRITE setQuiet NOTIFY quietChanged)
    Q_PROPERTY(QString downloadsNote READ downloadsNote WRITE setDownloadsNote NOTIFY downloadsNoteChanged)

public:
    NotchState(SettingsStore& store, Scheduler& scheduler, QObject* parent = nullptr);

    bool isOpen() const { return m_isOpen; }
    Tab tab() const { return m_tab; }
    void setTab(Tab tab);
    const std::optional<Peek>& peek() const { return m_peek; }
    QSizeF notchSize() const { return m_notchSize; }
    void setNotchSize(QSizeF size);
    QString settingsPage() const { return m_settingsPage; }
    void setSettingsPage(const QString& page);

    bool hoverOpens() const { return setting(Settings::flagNamed("hoverOpens")); }
    void setHoverOpens(bool value) { store(Settings::flagNamed("hoverOpens"), value); }
    bool haptics() const { return setting(Settings::flagNamed("haptics")); }
    void setHaptics(bool value) { store(Settings::flagNamed("haptics"), value); }
    bool rememberTab() const { return setting(Settings::flagNamed("rememberTab")); }
    void setRememberTab(bool value) { store(Settings::flagNamed("rememberTab"), value); }
    bool showMenuIcon() const { return setting(Settings::flagNamed("showMenuIcon")); }
    void setShowMenuIcon(bool value) { store(Settings::flagNamed("showMenuIcon"), value); }
    bool showMusic() const { return setting(Settings::flagNamed("showMusic")); }
    void setShowMusic(bool value) { store(Settings::flagNamed("showMusic"), value); }
    bool lyricsOn() const { return setting(Settings::flagNamed("lyricsOn")); }
    void setLyricsOn(bool value) { store(Settings::flagNamed("lyricsOn"), value); }
    bool lyricsBelow() const { return setting(Settings::flagNamed("lyricsBelow")); }
    void setLyricsBelow(bool value) { store(Settings::flagNamed("lyricsBelow"), value); }
    bool artColor() const { return setting(Settings::flagNamed("artColor")); }
    void setArtColor(bool value) { store(Settings::flagNamed("artColor"), value); }
    bool showVolume() const { return setting(Settings::flagNamed("showVolume")); }
    void setShowVolume(bool value) { store(Settings::flagNamed("showVolume"), value); }
    bool showPower() const { return setting(Settings::flagNamed("showPower")); }
    void setShowPower(bool value) { store(Settings::flagNamed("showPower"), value); }
    bool showDevices() const { return setting(Settings::flagNamed("showDevices")); }
    void setShowDevices(bool value) { store(Settings::flagNamed("showDevices"), value); }
    bool showCapsLock() const { return setting(Settings::flagNamed("showCapsLock")); }
    void setShowCapsLock(bool value) { store(Settings::flagNamed("showCapsLock"), value); }
    bool timerSound() const { return setting(Settings::flagNamed("timerSound")); }
    void setTimerSound(bool value) { store(Settings::flagNamed("timerSound"), value); }
    bool lockScreenMusic() const { return setting(Settings::flagNamed("lockScreenMusic")); }
    void setLockScreenMusic(bool value) { store(Settings::flagNamed("lockScreenMusic"), value); }
    bool meetingAlerts() const { return setting(Settings::flagNamed("meetingAlerts")); }
    void setMeetingAlerts(bool value) { store(Settings::flagNamed("meetingAlerts"), value); }
    bool downloadAlerts() const { return setting(Settings::flagNamed("downloadAlerts")); }
    void setDownloadAlerts(bool value) { store(Settings::flagNamed("downloadAlerts"), value); }
    bool quietFullScreen() const { return setting(Settings::flagNamed("quietFullScreen")); }
    void setQuietFullScreen(bool value) { store(Settings::flagNamed("quietFullScreen"), value); }
    QString accentName() const { return setting(Settings::textNamed("accentName")); }
    void setAccentName(const QString& name) { store(Settings::textNamed("accentName"), name); }
    // "belowPanel" hangs the notch from the lower edge of a top panel, "topEdge"
    // from the screen's top edge over the panel's centre. A stored value that
    // names neither reads as the default; setting one is ignored.
    QString notchPlacement() const;
    void setNotchPlacement(const QString& placement);
    QString notes() const { return setting(Settings::textNamed("notes")); }
    void setNotes(const QString& notes) { store(Settings::textNamed("notes"), notes); }
    // The user agreed to show their calendar ("Show my calendar").
    bool calendarAccess() const { return setting(Settings::flagNamed("calendarAccess")); }
    void setCalendarAccess(bool value) { store(Settings::flagNamed("calendarAccess"), value); }
    // Calendar files and folders the user added, one path per line.
    QString calendarPaths() const { return setting(Settings::textNamed("calendarPaths")); }
    void setCalendarPaths(const QString& paths) { store(Settings::textNamed("calendarPaths"), paths); }

    bool quiet() const { return m_quiet; }
    void setQuiet(bool quiet);
    QString downloadsNote() const { return m_downloadsNote; }
    void setDownloadsNote(const QString& note);
    // Set by the status menu and the keyboard lock; only the pointer logic reads it.
    bool pinned() const { return m_pinned || m_heldOpen; }
    void setPinned(bool pinned) { m_pinned = pinned; }
    // Opened from a shortcut or a script: pinned with no time limit, until the
    // notch closes (Escape or a click outside the card close it).
    bool heldOpen() const { return m_heldOpen; }
    void setHeldOpen(bool held);
    int peekToken() const { return m_peekToken; }

    void open(std::optional<Tab> tab = std::nullopt);
    void close();
    // The tab an open card is left on when it closes: home, unless the user keeps the last one.
    Tab tabAfterClosing(Tab tab) const { return rememberTab() ? tab : Tab::home; }
    // The one switch every lyrics feature consults.
    bool lyricsActive() const { return lyricsOn(); }
    QColor accent() const;

    void showPeek(const Peek& peek, double seconds);
    QSizeF closedSize(const Live& live) const;
    double ear(const Live& live) const;

signals:
    void isOpenChanged(bool isOpen);
    void tabChanged(Tab tab);
    void peekChanged();
    void notchSizeChanged(QSizeF size);
    void settingsPageChanged(const QString& page);
    void hoverOpensChanged(bool value);
    void hapticsChanged(bool value);
    void rememberTabChanged(bool value);
    void showMenuIconChanged(bool value);
    void showMusicChanged(bool value);
    void lyricsOnChanged(bool value);
    void lyricsBelowChanged(bool value);
    void artColorChanged(bool value);
    void showVolumeChanged(bool value);
    void showPowerChanged(bool value);
    void showDevicesChanged(bool value);
    void showCapsLockChanged(bool value);
    void timerSoundChanged(bool value);
    void lockScreenMusicChanged(bool value);
    void meetingAlertsChanged(bool value);
    void downloadAlertsChanged(bool value);
    void quietFullScreenChanged(bool value);
    void accentNameChanged(const QString& name);
    void notchPlacementChanged(const QString& placement);
    void notesChanged(const QString& notes);
    void calendarAccessChanged(bool value);
    void calendarPathsChanged(const QString& paths);
    void quietChanged(bool quiet);
    void downloadsNoteChanged(const QString& note);
    void heldOpenChanged(bool held);

private:
    bool setting(Settings::Flag flag) const { return m_settings[flag.index].toBool(); }
    QString setting(Settings::Text text) const { return m_settings[text.index].toString(); }
    void store(Settings::Flag flag, bool value) { store(flag.index, value); }
    void store(Settings::Text text, const QString& value) { store(text.index, value); }
    // The one read and the one write every setting goes through.
    QVariant read(const Settings::Definition& setting) const;
    void store(std::size_t index, const QVariant& value);
    void emitChanged(const Settings::Definition& setting, const QVariant& value);
    void setPeek(std::optional<Peek> peek);

    SettingsWithDefaults m_defaults;
    Scheduler& m_scheduler;
    TaskHandle m_peekExpiry;

    bool m_isOpen = false;
    Tab m_tab = Tab::home;
    std::optional<Peek> m_peek;
    QSizeF m_notchSize{185, 32};
    QString m_settingsPage = QStringLiteral("Notch");
    // One value per entry of the settings table, in its order.
    std::array<QVariant, Settings::table.size()> m_settings;
    bool m_quiet = false;
    QString m_downloadsNote;
    bool m_pinned = false;
    bool m_heldOpen = false;
    int m_peekToken = 0;
};
