#pragma once

#include "core/state/Peek.h"
#include "core/state/Tab.h"
#include "core/state/UserDefaults.h"
#include "platform/Scheduler.h"

#include <optional>

#include <QColor>
#include <QObject>
#include <QSizeF>

class SettingsStore;

// The central state of the notch: open or closed and on which tab, the current
// peek, the measured notch size, the quiet flag and every user setting. Each
// setting is read once at start and written back on every set.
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

    bool hoverOpens() const { return m_hoverOpens; }
    void setHoverOpens(bool value);
    bool haptics() const { return m_haptics; }
    void setHaptics(bool value);
    bool rememberTab() const { return m_rememberTab; }
    void setRememberTab(bool value);
    bool showMenuIcon() const { return m_showMenuIcon; }
    void setShowMenuIcon(bool value);
    bool showMusic() const { return m_showMusic; }
    void setShowMusic(bool value);
    bool lyricsOn() const { return m_lyricsOn; }
    void setLyricsOn(bool value);
    bool lyricsBelow() const { return m_lyricsBelow; }
    void setLyricsBelow(bool value);
    bool artColor() const { return m_artColor; }
    void setArtColor(bool value);
    bool showVolume() const { return m_showVolume; }
    void setShowVolume(bool value);
    bool showPower() const { return m_showPower; }
    void setShowPower(bool value);
    bool showDevices() const { return m_showDevices; }
    void setShowDevices(bool value);
    bool showCapsLock() const { return m_showCapsLock; }
    void setShowCapsLock(bool value);
    bool timerSound() const { return m_timerSound; }
    void setTimerSound(bool value);
    bool lockScreenMusic() const { return m_lockScreenMusic; }
    void setLockScreenMusic(bool value);
    bool meetingAlerts() const { return m_meetingAlerts; }
    void setMeetingAlerts(bool value);
    bool downloadAlerts() const { return m_downloadAlerts; }
    void setDownloadAlerts(bool value);
    bool quietFullScreen() const { return m_quietFullScreen; }
    void setQuietFullScreen(bool value);
    QString accentName() const { return m_accentName; }
    void setAccentName(const QString& name);
    // "belowPanel" hangs the notch from the lower edge of a top panel, "topEdge"
    // from the screen's top edge over the panel's centre; anything else is ignored.
    QString notchPlacement() const { return m_notchPlacement; }
    void setNotchPlacement(const QString& placement);
    QString notes() const { return m_notes; }
    void setNotes(const QString& notes);

    bool quiet() const { return m_quiet; }
    void setQuiet(bool quiet);
    QString downloadsNote() const { return m_downloadsNote; }
    void setDownloadsNote(const QString& note);
    // Set by the status menu and the keyboard lock; only the pointer logic reads it.
    bool pinned() const { return m_pinned; }
    void setPinned(bool pinned) { m_pinned = pinned; }
    int peekToken() const { return m_peekToken; }

    void open(std::optional<Tab> tab = std::nullopt);
    void close();
    // The one switch every lyrics feature consults.
    bool lyricsActive() const { return m_lyricsOn; }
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
    void quietChanged(bool quiet);
    void downloadsNoteChanged(const QString& note);

private:
    static bool isNotchPlacement(const QString& placement);
    void storeBool(bool& field, bool value, const QString& key, void (NotchState::*changed)(bool));
    void setPeek(std::optional<Peek> peek);

    UserDefaults m_defaults;
    Scheduler& m_scheduler;
    TaskHandle m_peekExpiry;

    bool m_isOpen = false;
    Tab m_tab = Tab::home;
    std::optional<Peek> m_peek;
    QSizeF m_notchSize{185, 32};
    QString m_settingsPage = QStringLiteral("Notch");
    bool m_hoverOpens = true;
    bool m_haptics = true;
    bool m_rememberTab = false;
    bool m_showMenuIcon = true;
    bool m_showMusic = true;
    bool m_lyricsOn = false;
    bool m_lyricsBelow = false;
    bool m_artColor = true;
    bool m_showVolume = true;
    bool m_showPower = true;
    bool m_showDevices = true;
    bool m_showCapsLock = true;
    bool m_timerSound = true;
    bool m_lockScreenMusic = true;
    bool m_meetingAlerts = true;
    bool m_downloadAlerts = false;
    bool m_quietFullScreen = true;
    QString m_accentName = QStringLiteral("Amber");
    QString m_notchPlacement = QStringLiteral("belowPanel");
    QString m_notes;
    bool m_quiet = false;
    QString m_downloadsNote;
    bool m_pinned = false;
    int m_peekToken = 0;
};
