// SPDX-License-Identifier: GPL-3.0-or-later
#include "PointerController.h"

#include "core/keyboardlock/KeyboardLock.h"
#include "core/nowplaying/NowPlaying.h"
#include "core/panel/NotchPlacement.h"
#include "core/state/NotchState.h"
#include "platform/ActiveWindowInfo.h"
#include "platform/KeyboardState.h"
#include "platform/PointerSource.h"

PointerController::PointerController(Targets models, const NotchPlacement& placement, Scheduler& scheduler,
                                     Inputs inputs)
    : m_models(models), m_placement(placement), m_scheduler(scheduler), m_inputs(inputs),
      m_swipes(models.state, scheduler), m_capsLock(inputs.keyboard.capsLock()) {
    m_swipes.hasSong = [this] { return !m_models.music.title().isEmpty(); };
    m_swipes.onSwipe = [this](bool left) { swipe(left); };
}

PointerController::~PointerController() {
    QObject::disconnect(m_openWatch);
    QObject::disconnect(m_quietWatch);
    m_inputs.windows.onChange = nullptr;
}

void PointerController::followPointer() {
    m_inputs.pointer.onMove = [this] { pointerMoved(); };
    m_inputs.pointer.onPress = [this] { pressed(); };
    m_inputs.keyboard.onChange = [this] { checkCapsLock(); };
    m_openWatch = QObject::connect(&m_models.state, &NotchState::isOpenChanged, [this] {
        m_visitedHeldCard = false;
        watch();
    });
    // The window manager's properties say when full screen begins and ends: no poll.
    m_inputs.windows.onChange = [this] { checkFullScreen(); };
    m_quietWatch =
        QObject::connect(&m_models.state, &NotchState::quietFullScreenChanged, [this] { checkFullScreen(); });
    checkFullScreen();
    watch();
}

void PointerController::watch() {
    const bool open = m_models.state.isOpen();
    // The open card stays open within a margin beyond the window's input
    // area, and a card held open closes on a press anywhere else: only those
    // need the pointer's moves and presses over other windows.
    if (open != m_following) {
        m_following = open;
        m_inputs.pointer.followEverywhere(open);
    }
    if (!open && !m_takesMouse) {
        m_poll.cancel();
        return;
    }
    // Near the notch the poll catches what no event reports: a pointer that
    // left without a leave event reaching us, a pin that ran out, a caps-lock
    // change the keyboard did not report.
    if (!m_poll.isPending()) {
        m_poll = m_scheduler.every(pollInterval, [this] {
            pointerMoved();
            checkCapsLock();
        });
    }
}

bool PointerController::pointerWithin(double margin) const {
    return PanelGeometry::grown(m_placement.shapeRect(), margin).contains(m_inputs.pointer.position());
}

bool PointerController::pointerOnHitArea() const {
    const std::optional<QRectF> area = m_placement.hitArea();
    return area && area->contains(m_inputs.pointer.position());
}

void PointerController::pointerMoved() {
    decide();
    watch();
}

void PointerController::decide() {
    if (!m_placement.hasScreen())
        return;
    const bool inside = pointerOnHitArea();
    m_takesMouse = inside;
    if (setTakesMouse)
        setTakesMouse(inside);

    NotchState& state = m_models.state;
    if (state.isOpen()) {
        const bool near = pointerWithin(PanelGeometry::keepOpenMargin);
        // A card held open (a shortcut, a script, the tray) waits for the pointer
        // however long it takes; once the pointer has been on it, leaving closes it
        // as it closes a card the pointer opened.
        if (state.heldOpen() && near)
            m_visitedHeldCard = true;
        else if (state.heldOpen() && m_visitedHeldCard)
            state.setHeldOpen(false);
        if (near || state.pinned()) {
            m_closeWork.cancel();
            return;
        }
        // A pending close keeps its first deadline.
        if (m_closeWork.isPending())
            return;
        m_closeWork = m_scheduler.after(closeDelay, [this] { closeIfStillOutside(); });
        return;
    }

    if (inside && state.hoverOpens()) {
        if (!m_openWork.isPending())
            m_openWork = m_scheduler.after(openDelay, [this] { openIfStillInside(); });
        return;
    }
    m_openWork.cancel();
}

void PointerController::pressed() {
    const NotchState& state = m_models.state;
    if (!m_placement.hasScreen() || !state.isOpen() || !state.heldOpen())
        return;
    if (!pointerOnHitArea())
        m_models.state.close();
}

void PointerController::closeIfStillOutside() {
    if (m_models.state.pinned() || pointerWithin(PanelGeometry::keepOpenMargin))
        return;
    // The poll decides again once the button is up.
    if (buttonHeld && buttonHeld())
        return;
    m_models.state.close();
}

void PointerController::openIfStillInside() {
    if (!pointerOnHitArea())
        return;
    if (refreshCalendar)
        refreshCalendar();
    if (m_models.keys.isLocked())
        m_models.state.open(Tab::clean);
    else
        m_models.state.open();
}

void PointerController::scrolled(const ScrollSample& sample) {
    m_swipes.scrolled(sample);
}

void PointerController::swipe(bool left) {
    if (left)
        m_models.music.next();
    else
        m_models.music.previous();
    // Linux has no haptic feedback to give here.
}

void PointerController::checkCapsLock() {
    const bool on = m_inputs.keyboard.capsLock();
    if (on == m_capsLock)
        return;
    m_capsLock = on;
    NotchState& state = m_models.state;
    if (state.showCapsLock() && !m_models.keys.isLocked())
        state.showPeek(Peek::capsLock(on));
}

void PointerController::checkFullScreen() {
    const bool full = m_models.state.quietFullScreen() && m_inputs.windows.isFullScreen();
    if (full != m_models.state.quiet())
        m_models.state.setQuiet(full);
}
