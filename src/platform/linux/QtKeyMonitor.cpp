// SPDX-License-Identifier: GPL-3.0-or-later
#include "QtKeyMonitor.h"

#include <QCoreApplication>
#include <QKeyEvent>

QtKeyMonitor::~QtKeyMonitor() {
    // Takes the filter off the application so it is not called on a destroyed monitor.
    remove();
}

void QtKeyMonitor::install(Handler handler) {
    m_handler = std::move(handler);
    // The handler is replaced on every call, but the filter is installed only once. Without an
    // application object nothing is installed, and a later install() tries again.
    if (m_installed || !QCoreApplication::instance())
        return;
    QCoreApplication::instance()->installEventFilter(this);
    m_installed = true;
}

void QtKeyMonitor::remove() {
    // With the handler cleared, eventFilter passes every event through, even if the filter stays
    // installed.
    m_handler = nullptr;
    if (!m_installed)
        return;
    if (QCoreApplication::instance())
        QCoreApplication::instance()->removeEventFilter(this);
    m_installed = false;
}

bool QtKeyMonitor::isModifierKey(int key) {
    switch (key) {
    case Qt::Key_Shift:
    case Qt::Key_Control:
    case Qt::Key_Meta:
    case Qt::Key_Alt:
    case Qt::Key_AltGr:
    case Qt::Key_NumLock:
    case Qt::Key_ScrollLock:
    case Qt::Key_Super_L:
    case Qt::Key_Super_R:
    case Qt::Key_Hyper_L:
    case Qt::Key_Hyper_R:
    case Qt::Key_Mode_switch:
        return true;
    default:
        return false;
    }
}

bool QtKeyMonitor::eventFilter(QObject* watched, QEvent* event) {
    // The handler's return value decides whether Qt drops the event; with no handler, everything
    // passes.
    if (!m_handler)
        return QObject::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::ShortcutOverride:
        // Accepting the override is what stops Qt from firing a shortcut for
        // the key; the key press that follows is dropped below.
        if (m_handler(KeyEventKind::modifier, false)) {
            event->accept();
            return true;
        }
        return false;
    case QEvent::KeyPress: {
        const auto* key = static_cast<QKeyEvent*>(event);
        // Modifier keys are reported as modifier on both press and release, so the handler never
        // counts them as a press or release.
        const KeyEventKind kind = isModifierKey(key->key()) ? KeyEventKind::modifier : KeyEventKind::press;
        return m_handler(kind, key->isAutoRepeat());
    }
    case QEvent::KeyRelease: {
        const auto* key = static_cast<QKeyEvent*>(event);
        const KeyEventKind kind = isModifierKey(key->key()) ? KeyEventKind::modifier : KeyEventKind::release;
        return m_handler(kind, key->isAutoRepeat());
    }
    default:
        return QObject::eventFilter(watched, event);
    }
}
