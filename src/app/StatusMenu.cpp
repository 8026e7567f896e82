/*
 * Turns the models into the tray menu's rows and rebuilds the QMenu from them each time it is
 * about to show, so labels and checkmarks match the current state. statusMenuItems depends only on
 * the models, the login flag and the ready update, which keeps the row list separate from Qt
 * widgets. StatusMenu creates the tray icon and menu once in setUpStatusItem and sends each
 * triggered row back through perform. perform changes the models or the login item, or calls the
 * updater and quit hooks. Several rows open the notch pinned for pinSeconds, with the unpin
 * scheduled through the scheduler.
 */
#include "StatusMenu.h"

#include "core/Models.h"

#include <QApplication>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QSystemTrayIcon>

namespace {

using Action = StatusMenuItem::Action;

// Minutes for the quick timer rows, in menu order. Each value becomes its row's tag.
constexpr int timerPresets[] = {5, 15, 25};

StatusMenuItem item(Action action, const QString& title) {
    StatusMenuItem row;
    row.action = action;
    row.title = title;
    return row;
}

StatusMenuItem toggle(Action action, const QString& title, bool on) {
    StatusMenuItem row = item(action, title);
    row.checkable = true;
    row.checked = on;
    return row;
}

// A rounded screen with its top third filled: the notch's place.
QIcon trayIcon() {
    // 44 device pixels at ratio 2 give a 22 by 22 logical icon, and the drawing below is in
    // logical units.
    QPixmap pixmap(44, 44);
    pixmap.setDevicePixelRatio(2);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF frame(2.5, 4.5, 17, 13);
    painter.setPen(QPen(Qt::white, 1.6));
    painter.drawRoundedRect(frame, 3, 3);
    QPainterPath top;
    // Insets the frame by 2.2 on three sides and trims two thirds of its height (about 8.7 of 13)
    // from the bottom. This leaves a filled band of about 2.1 across the top of the screen
    // outline.
    top.addRoundedRect(frame.adjusted(2.2, 2.2, -2.2, -frame.height() * 2 / 3), 1.2, 1.2);
    painter.fillPath(top, Qt::white);
    return QIcon(pixmap);
}

} // namespace

std::vector<StatusMenuItem> statusMenuItems(const Models& models, bool loginEnabled,
                                            const std::optional<QString>& readyVersion) {
    const NotchState& state = models.state;
    std::vector<StatusMenuItem> rows;
    rows.push_back(item(Action::openFromMenu, QStringLiteral("Open Tobrin")));
    // A default row has the separator action, so pushing an empty row adds a divider.
    rows.push_back({});
    for (const int minutes : timerPresets) {
        StatusMenuItem row = item(Action::startTimer, QStringLiteral("Start a %1 minute timer").arg(minutes));
        row.tag = minutes;
        rows.push_back(row);
    }
    rows.push_back(item(Action::startFocus, QStringLiteral("Start a focus timer (25 + 5)")));
    // Cancel appears for a running timer and for a paused one that still has time left.
    if (models.timer.isRunning() || models.timer.pausedLeft())
        rows.push_back(item(Action::cancelTimer, QStringLiteral("Cancel the timer")));
    rows.push_back({});
    // Exactly one of unlock and lock is offered, depending on whether the keyboard is locked now.
    if (models.keys.isLocked())
        rows.push_back(item(Action::unlockKeys, QStringLiteral("Unlock the keyboard")));
    else
        rows.push_back(item(Action::lockKeys, QStringLiteral("Lock the keyboard for 1 minute")));
    rows.push_back({});
    rows.push_back(toggle(Action::toggleHover, QStringLiteral("Open when I hover"), state.hoverOpens()));
    rows.push_back(
        toggle(Action::toggleMusic, QStringLiteral("Show music beside the notch"), state.showMusic()));
    // The lyrics placement toggle appears only while lyrics are active.
    if (state.lyricsActive())
        rows.push_back(
            toggle(Action::toggleLyricsBelow, QStringLiteral("Lyrics under the notch"), state.lyricsBelow()));
    rows.push_back(toggle(Action::toggleLogin, QStringLiteral("Start when I log in"), loginEnabled));
    rows.push_back({});
    // With an update ready, the same action is relabelled to install it; perform treats both
    // labels alike.
    rows.push_back(
        item(Action::checkUpdates, readyVersion ? QStringLiteral("Install version %1 now").arg(*readyVersion)
                                                : QStringLiteral("Check for updates")));
    rows.push_back(item(Action::openSettings, QStringLiteral("Settings\u2026")));
    rows.push_back(item(Action::quit, QStringLiteral("Quit Tobrin")));
    return rows;
}

StatusMenu::StatusMenu(Models& models, Scheduler& scheduler, LoginItem loginItem, QObject* parent)
    : QObject(parent), m_models(models), m_scheduler(scheduler), m_loginItem(std::move(loginItem)) {
    // Default quit hook; the owner may replace or clear it.
    quit = [] { QCoreApplication::quit(); };
}

StatusMenu::~StatusMenu() {
    // Tray and menu are created without a Qt parent, so they are deleted here, the tray before the
    // menu it shows.
    delete m_tray;
    delete m_menu;
}

void StatusMenu::setUpStatusItem() {
    // Once the tray exists, calling this again does nothing.
    if (m_tray)
        return;
    m_menu = new QMenu;
    m_tray = new QSystemTrayIcon(trayIcon());
    m_tray->setToolTip(QStringLiteral("Tobrin"));
    m_tray->setContextMenu(m_menu);
    connect(m_menu, &QMenu::aboutToShow, this, &StatusMenu::menuNeedsUpdate);
    // Desktops that do not open the menu themselves on a left click.
    connect(m_tray, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        // A left click pops the menu up at the pointer unless it is already open.
        if (reason == QSystemTrayIcon::Trigger && !m_menu->isVisible())
            m_menu->popup(QCursor::pos());
    });
}

void StatusMenu::setVisible(bool visible) {
    if (m_tray)
        m_tray->setVisible(visible);
}

bool StatusMenu::isVisible() const {
    return m_tray && m_tray->isVisible();
}

void StatusMenu::menuNeedsUpdate() {
    // Clearing on every aboutToShow drops the previous actions before the current rows are added.
    m_menu->clear();
    const std::optional<QString> ready = readyVersion ? readyVersion() : std::nullopt;
    for (const StatusMenuItem& row : statusMenuItems(m_models, m_loginItem.isEnabled(), ready)) {
        if (row.action == Action::separator) {
            m_menu->addSeparator();
            continue;
        }
        QAction* action = m_menu->addAction(row.title);
        action->setCheckable(row.checkable);
        action->setChecked(row.checked);
        action->setEnabled(row.enabled);
        // The row is captured by value, so triggering performs the row as it was when the menu was
        // built.
        connect(action, &QAction::triggered, this, [this, row] { perform(row); });
    }
}

void StatusMenu::openPinned(Tab tab) {
    NotchState& state = m_models.state;
    state.setPinned(true);
    state.open(tab);
    state.setTab(tab);
    QPointer<StatusMenu> self(this);
    // The QPointer makes the unpin do nothing if the menu has been destroyed before pinSeconds
    // pass.
    m_unpin = m_scheduler.after(pinSeconds, [self] {
        if (self)
            self->m_models.state.setPinned(false);
    });
}

void StatusMenu::perform(const StatusMenuItem& row) {
    NotchState& state = m_models.state;
    switch (row.action) {
    case Action::separator:
        return;
    case Action::openFromMenu:
        openPinned(Tab::home);
        return;
    case Action::startTimer:
        // The tag is in minutes and start takes seconds, so the 15 row starts a timer of 900.
        m_models.timer.start(row.tag * 60.0);
        return;
    case Action::startFocus:
        m_models.timer.startFocus(TimerModel::workLength);
        return;
    case Action::cancelTimer:
        m_models.timer.cancel();
        return;
    case Action::lockKeys:
        // The clean tab is shown while the keyboard locks for 60, matching the row's one-minute
        // label.
        openPinned(Tab::clean);
        m_models.keys.lock(60);
        return;
    case Action::unlockKeys:
        m_models.keys.unlock();
        return;
    case Action::toggleHover:
        state.setHoverOpens(!state.hoverOpens());
        return;
    case Action::toggleMusic:
        state.setShowMusic(!state.showMusic());
        return;
    case Action::toggleLyricsBelow:
        state.setLyricsBelow(!state.lyricsBelow());
        return;
    case Action::toggleLogin:
        m_loginItem.set(!m_loginItem.isEnabled());
        return;
    case Action::checkUpdates:
        if (checkForUpdates)
            checkForUpdates();
        // The settings tab opens on its About page whether or not an updater hook is set.
        openPinned(Tab::settings);
        state.setSettingsPage(QStringLiteral("About"));
        return;
    case Action::openSettings:
        openPinned(Tab::settings);
        return;
    case Action::quit:
        // The owner may clear quit, so it is checked before it is called.
        if (quit)
            quit();
        return;
    }
}
