// SPDX-License-Identifier: GPL-3.0-or-later
#include "CoverWindows.h"

#include "platform/KeyboardGrab.h"
#include "ui/keyboardlock/CoverView.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QScreen>
#include <QVBoxLayout>
#include <QWindow>

// A frameless, always-on-top top-level window set to cover its screen's whole geometry.
CoverWindow::CoverWindow(QScreen* screen)
    : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                           Qt::X11BypassWindowManagerHint) {
    // Bypassing the window manager is what lets the cover sit over the
    // desktop's own bars; the keyboard grab replaces the focus it would give.
    setAttribute(Qt::WA_DeleteOnClose);
    setAttribute(Qt::WA_OpaquePaintEvent);
    // The cover may be activated when shown, which takeFocus relies on.
    setAttribute(Qt::WA_ShowWithoutActivating, false);
    setWindowTitle(QStringLiteral("Tobrin keyboard lock"));
    setScreen(screen);
    setGeometry(screen->geometry());
}

void CoverWindow::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), Qt::black);
}

// Key presses and releases are accepted here, so they are not passed on to a parent.
void CoverWindow::keyPressEvent(QKeyEvent* event) {
    event->accept();
}

void CoverWindow::keyReleaseEvent(QKeyEvent* event) {
    event->accept();
}

// Without a GUI application no screens are watched and no signals are connected.
CoverWindows::CoverWindows(KeyboardGrab& grab, QObject* parent) : QObject(parent), m_grab(grab) {
    auto* app = qGuiApp;
    if (!app)
        return;
    for (QScreen* screen : QGuiApplication::screens())
        watchScreen(screen);
    // A new screen is watched for geometry changes before the change is reported.
    connect(app, &QGuiApplication::screenAdded, this, [this](QScreen* screen) {
        watchScreen(screen);
        screensChanged();
    });
    connect(app, &QGuiApplication::screenRemoved, this, &CoverWindows::screensChanged);
    connect(app, &QGuiApplication::primaryScreenChanged, this, &CoverWindows::screensChanged);
}

CoverWindows::~CoverWindows() {
    hide();
}

// Must be called before show for the main cover to carry a CoverView; without it every cover is
// plain black.
void CoverWindows::setModel(KeyboardLock& lock, const Clock& clock, const NotchState& state) {
    m_lock = &lock;
    m_clock = &clock;
    m_state = &state;
}

void CoverWindows::watchScreen(QScreen* screen) {
    connect(screen, &QScreen::geometryChanged, this, &CoverWindows::screensChanged);
}

void CoverWindows::screensChanged() {
    if (onScreensChanged)
        onScreensChanged();
}

std::vector<QRect> CoverWindows::screenFrames() const {
    std::vector<QRect> frames;
    for (const QScreen* screen : QGuiApplication::screens())
        frames.push_back(screen->geometry());
    return frames;
}

void CoverWindows::show() {
    // Clears any existing covers and releases the grab first, so repeated calls never stack
    // windows.
    hide();
    // No screen here reports a camera notch, so the main screen is the primary one.
    QScreen* main = QGuiApplication::primaryScreen();
    if (!main)
        return;
    // The primary screen is placed first, so m_covers.front() is always the main cover.
    std::vector<QScreen*> screens{main};
    for (QScreen* screen : QGuiApplication::screens()) {
        if (screen != main)
            screens.push_back(screen);
    }
    for (QScreen* screen : screens) {
        auto* cover = new CoverWindow(screen);
        // Only the first cover, on the main screen, holds the countdown view; the others stay
        // black.
        if (m_covers.empty() && m_lock && m_clock && m_state) {
            auto* layout = new QVBoxLayout(cover);
            layout->setContentsMargins(0, 0, 0, 0);
            layout->addWidget(new CoverView(*m_lock, *m_clock, *m_state, cover));
        }
        cover->show();
        cover->raise();
        m_covers.emplace_back(cover);
    }
    // Take the keyboard as soon as the main cover is on screen rather than at
    // the next heartbeat, so no key slips past in between.
    if (QWindow* window = m_covers.front()->windowHandle())
        window->installEventFilter(this);
}

// When the main cover's window becomes exposed, either the onShown callback runs or focus is taken
// directly; the event is still passed on.
bool CoverWindows::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Expose && !m_covers.empty() && m_covers.front() &&
        watched == m_covers.front()->windowHandle() && m_covers.front()->windowHandle()->isExposed()) {
        if (onShown)
            onShown();
        else
            takeFocus();
    }
    return QObject::eventFilter(watched, event);
}

void CoverWindows::hide() {
    if (m_covers.empty())
        return;
    // The grab is released before the windows close; WA_DeleteOnClose deletes each one, and
    // QPointer skips any that were already gone.
    m_grab.release();
    for (const QPointer<CoverWindow>& cover : m_covers) {
        if (cover)
            cover->close();
    }
    m_covers.clear();
}

bool CoverWindows::takeFocus() {
    // Returns false when there is no main cover or it was destroyed.
    if (m_covers.empty() || !m_covers.front())
        return false;
    CoverWindow* main = m_covers.front();
    // Something may have been raised over the covers (a notification, a menu).
    for (auto it = m_covers.rbegin(); it != m_covers.rend(); ++it) {
        if (*it)
            (*it)->raise();
    }
    if (!main->isActiveWindow())
        main->activateWindow();
    // Grabs the keyboard for the main cover's native window and returns whether the grab
    // succeeded.
    return m_grab.grab(main->winId());
}
