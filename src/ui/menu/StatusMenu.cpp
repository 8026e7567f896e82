// SPDX-License-Identifier: GPL-3.0-or-later
#include "StatusMenu.h"

#include "core/menu/MenuActions.h"

#include <QCursor>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QSystemTrayIcon>

namespace {

// A rounded screen with its top third filled: the notch's place.
QIcon trayIcon() {
    // 44 by 44 pixels at ratio 2 is 22 by 22 logical units; the coordinates below are logical.
    QPixmap pixmap(44, 44);
    pixmap.setDevicePixelRatio(2);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF frame(2.5, 4.5, 17, 13);
    painter.setPen(QPen(Qt::white, 1.6));
    painter.drawRoundedRect(frame, 3, 3);
    QPainterPath top;
    // Inset 2.2 on the top, left and right, with the bottom raised by two thirds of 13 (about
    // 8.67), this leaves a filled bar about 2.1 units tall inside the frame's top.
    top.addRoundedRect(frame.adjusted(2.2, 2.2, -2.2, -frame.height() * 2 / 3), 1.2, 1.2);
    painter.fillPath(top, Qt::white);
    return QIcon(pixmap);
}

} // namespace

StatusMenu::StatusMenu(MenuActions& actions, QObject* parent) : QObject(parent), m_actions(actions) {}

StatusMenu::~StatusMenu() {
    // The tray icon and menu are created without parents, so they are deleted here; both are null
    // if createTrayIcon was never called.
    delete m_tray;
    delete m_menu;
}

void StatusMenu::createTrayIcon() {
    // A second call does nothing, so there is never more than one tray icon.
    if (m_tray)
        return;
    m_menu = new QMenu;
    m_tray = new QSystemTrayIcon(trayIcon());
    m_tray->setToolTip(QStringLiteral("Tobrin"));
    m_tray->setContextMenu(m_menu);
    // Rebuilt each time the menu is about to open, so checks and enabled states reflect the
    // actions' current rows.
    connect(m_menu, &QMenu::aboutToShow, this, &StatusMenu::rebuildMenu);
    // Desktops that do not open the menu themselves on a left click.
    connect(m_tray, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        // Trigger is a plain click; an already open menu is not opened a second time.
        if (reason == QSystemTrayIcon::Trigger && !m_menu->isVisible())
            m_menu->popup(QCursor::pos());
    });
}

void StatusMenu::setVisible(bool visible) {
    // Before createTrayIcon there is no icon: this does nothing and isVisible stays false.
    if (m_tray)
        m_tray->setVisible(visible);
}

bool StatusMenu::isVisible() const {
    return m_tray && m_tray->isVisible();
}

void StatusMenu::rebuildMenu() {
    // clear() removes and deletes the actions the menu created, together with their connections,
    // so rebuilding never stacks duplicates.
    m_menu->clear();
    for (const StatusMenuItem& row : m_actions.items()) {
        if (row.action == StatusMenuItem::Action::separator) {
            m_menu->addSeparator();
            continue;
        }
        QAction* action = m_menu->addAction(row.title);
        action->setCheckable(row.checkable);
        action->setChecked(row.checked);
        action->setEnabled(row.enabled);
        // The row is captured by value, so the action performs the row as it was when the menu
        // opened.
        connect(action, &QAction::triggered, this, [this, row] { m_actions.perform(row); });
    }
}
