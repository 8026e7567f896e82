// SPDX-License-Identifier: GPL-3.0-or-later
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

// A setting's value type, and how its setter and change signal take it, by kind.
#define TOBRIN_SETTING_TYPE_flag bool
#define TOBRIN_SETTING_TYPE_text QString
#define TOBRIN_SETTING_TYPE_choice QString
#define TOBRIN_SETTING_ARGUMENT_flag bool
#define TOBRIN_SETTING_ARGUMENT_text const QString&
#define TOBRIN_SETTING_ARGUMENT_choice const QString&
#define TOBRIN_SETTING_PROPERTY(kind, key, Key, registeredDefault)                                           \
    Q_PROPERTY(TOBRIN_SETTING_TYPE_##kind key READ key WRITE set##Key NOTIFY key##Changed)
#define TOBRIN_SETTING_ACCESSORS(kind, key, Key, registeredDefault)                                          \
    TOBRIN_SETTING_TYPE_##kind key() const;                                                                  \
    void set##Key(TOBRIN_SETTING_ARGUMENT_##kind value);
#define TOBRIN_SETTING_SIGNAL(kind, key, Key, registeredDefault)                                             \
    void key##Changed(TOBRIN_SETTING_ARGUMENT_##kind value);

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
    TOBRIN_SETTINGS(TOBRIN_SETTING_PROPERTY)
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

    // One getter and setter per line of the settings table; a setter stores
    // the value and announces a change.
    TOBRIN_SETTINGS(TOBRIN_SETTING_ACCESSORS)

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
    // How long the showing peek was raised for, in seconds.
    double peekSeconds() const { return m_peekSeconds; }

    void open(std::optional<Tab> tab = std::nullopt);
    void close();
    // The tab an open card is left on when it closes: home, unless the user keeps the last one.
    Tab tabAfterClosing(Tab tab) const { return rememberTab() ? tab : Tab::home; }
    // The one switch every lyrics feature consults.
    bool lyricsActive() const { return lyricsOn(); }
    QColor accent() const;

    // Shows the peek for its kind's time, or for the time its sender names.
    void showPeek(const Peek& peek) { showPeek(peek, peek.rules().seconds); }
    void showPeek(const Peek& peek, double seconds);
    QSizeF closedSize(const Live& live) const;
    double ear(const Live& live) const;

signals:
    void isOpenChanged(bool isOpen);
    void tabChanged(Tab tab);
    void peekChanged();
    void notchSizeChanged(QSizeF size);
    void settingsPageChanged(const QString& page);
    TOBRIN_SETTINGS(TOBRIN_SETTING_SIGNAL)
    void quietChanged(bool quiet);
    void downloadsNoteChanged(const QString& note);
    void heldOpenChanged(bool held);

private:
    bool setting(Settings::Flag flag) const { return m_settings[flag.index].toBool(); }
    QString setting(Settings::Text text) const { return m_settings[text.index].toString(); }
    bool store(Settings::Flag flag, bool value) { return store(flag.index, value); }
    bool store(Settings::Text text, const QString& value) { return store(text.index, value); }
    // The one read and the one write every setting goes through; the write
    // tells whether the value changed.
    QVariant read(const Settings::Definition& setting) const;
    bool store(std::size_t index, const QVariant& value);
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
    double m_peekSeconds = 0;
};
