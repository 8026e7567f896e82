#pragma once

#include "app/LoginItem.h"
#include "core/state/Tab.h"
#include "platform/Scheduler.h"

#include <functional>
#include <optional>
#include <vector>

#include <QObject>
#include <QString>

class Models;
class QMenu;
class QSystemTrayIcon;

// One row of the status menu; a row without an action is a separator.
struct StatusMenuItem {
    enum class Action {
        separator,
        openFromMenu,
        startTimer,
        startFocus,
        cancelTimer,
        lockKeys,
        unlockKeys,
        toggleHover,
        toggleMusic,
        toggleLyricsBelow,
        toggleLogin,
        checkUpdates,
        openSettings,
        quit,
    };

    Action action = Action::separator;
    QString title;
    int tag = 0; // minutes, for the timer rows
    bool checkable = false;
    bool checked = false;
    bool enabled = true;

    friend bool operator==(const StatusMenuItem&, const StatusMenuItem&) = default;
};

// The rows the menu has right now, from the models, the login item's status
// and the update waiting to be installed, if any.
std::vector<StatusMenuItem> statusMenuItems(const Models& models, bool loginEnabled,
                                            const std::optional<QString>& readyVersion);

// The tray icon and its menu, rebuilt from the models each time it opens.
class StatusMenu final : public QObject {
    Q_OBJECT

public:
    static constexpr double pinSeconds = 4;

    StatusMenu(Models& models, Scheduler& scheduler, LoginItem loginItem, QObject* parent = nullptr);
    ~StatusMenu() override;

    // Creates the tray icon and its menu; the icon stays hidden until setVisible.
    void setUpStatusItem();
    void setVisible(bool visible);
    bool isVisible() const;

    // Opens the notch on a tab and keeps it open for a few seconds even with
    // the pointer far away.
    void openPinned(Tab tab);
    void perform(const StatusMenuItem& item);

    // The updater's hooks, set once it exists: the version ready to install
    // and a manual check.
    std::function<std::optional<QString>()> readyVersion;
    std::function<void()> checkForUpdates;
    // Ends the program; the application quits its event loop.
    std::function<void()> quit;

private:
    void menuNeedsUpdate();

    Models& m_models;
    Scheduler& m_scheduler;
    LoginItem m_loginItem;
    QSystemTrayIcon* m_tray = nullptr;
    QMenu* m_menu = nullptr;
    TaskHandle m_unpin;
};
