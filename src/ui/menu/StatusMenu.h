// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>

class MenuActions;
class QMenu;
class QSystemTrayIcon;

// The tray icon and its menu, rebuilt from the menu's rows each time it opens.
class StatusMenu final : public QObject {
    Q_OBJECT

public:
    explicit StatusMenu(MenuActions& actions, QObject* parent = nullptr);
    ~StatusMenu() override;

    // Creates the tray icon and its menu; the icon stays hidden until setVisible.
    void createTrayIcon();
    void setVisible(bool visible);
    bool isVisible() const;

private:
    void rebuildMenu();

    MenuActions& m_actions;
    QSystemTrayIcon* m_tray = nullptr;
    QMenu* m_menu = nullptr;
};
