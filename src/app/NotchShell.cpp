// SPDX-License-Identifier: GPL-3.0-or-later
#include "NotchShell.h"

#include "app/PlatformServices.h"
#include "core/Models.h"
#include "core/launch/LaunchWiring.h"
#include "core/panel/NotchPlacement.h"
#include "core/pointer/PointerController.h"
#include "core/update/MakerSite.h"
#include "platform/ActiveWindow.h"
#include "platform/DockStruts.h"
#include "platform/NaturalScrolling.h"
#include "ui/notch/NotchInputs.h"
#include "ui/notch/NotchRootView.h"
#include "ui/open/OpenCard.h"
#include "ui/open/OpenView.h"
#include "ui/panel/NotchPanel.h"

#include <QApplication>
#include <QGuiApplication>
#include <QPointingDevice>
#include <QScreen>
#include <QTimer>
#include <QWheelEvent>

NotchShell::NotchShell(Models& models, PlatformServices& platform, Updater& updater)
    : m_models(models), m_platform(platform), m_updater(updater),
      m_placement(std::make_unique<NotchPlacement>(models.state, [&models] { return models.live(); })) {
    m_pointer = std::make_unique<PointerController>(
        PointerController::Targets{models.state, models.music, models.keys}, *m_placement,
        *platform.scheduler,
        PointerController::Inputs{*platform.pointer, *platform.keyboard, *platform.windows});
}

NotchShell::~NotchShell() = default;

template <typename View> void NotchShell::host(View* view) {
    m_panel->setContent(view);
    m_currentOutline = [view] { return view->currentOutline(); };
    m_currentShadow = [view] { return view->shadowRect(); };
    m_conceal = [view](bool concealed) { view->setConcealed(concealed); };
    connect(view, &View::outlineChanged, this, &NotchShell::outlineChanged);
    outlineChanged();
}

void NotchShell::build() {
    m_panel = std::make_unique<NotchPanel>(*m_platform.windowSystem);
    auto* root = new NotchRootView(
        NotchSources{m_models.state, m_models.music, m_models.lyrics, m_models.timer, m_models.keys},
        *m_platform.clock);
    root->setOpenView(
        makeOpenCard({m_models, *m_platform.clock, *m_platform.startAtLogin, m_updater,
                      LaunchWiring::aboutVersion(m_platform.bundle), MakerSite::baseAddress()}));
    host(root);

    m_pointer->setTakesMouse = [this](bool) { updateInputArea(); };
    // A press that began on the card (a drag of the progress bar) holds it open
    // until the button comes up, wherever the pointer went meanwhile.
    m_pointer->buttonHeld = [] { return QGuiApplication::mouseButtons() != Qt::NoButton; };
    m_panel->onPointerEvent = [this] { m_pointer->pointerMoved(); };
    m_panel->onWheel = [this](const QWheelEvent& event) {
        const QPointingDevice* device = event.pointingDevice();
        const bool natural = device && m_platform.naturalScrolling->isOn(device->systemId());
        m_pointer->scrolled(scrollSampleOf(event, natural));
    };
    connect(&m_models.state, &NotchState::isOpenChanged, this, [this](bool isOpen) {
        if (!isOpen)
            m_panel->acceptFocus(false);
    });
    // The keyboard is only borrowed while a text field has it: leaving the
    // notes tab or starting the typed timer gives it back at once.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
        if (!m_panel->needsKeyboard(now) && !m_models.state.heldOpen())
            m_panel->acceptFocus(false);
    });
    m_panel->onEscape = [this] { m_models.state.close(); };
    // Hidden over a full-screen program, or (when the user asks) while nothing
    // is live; back for the card and the peeks.
    const auto showOrHide = [this] {
        outlineChanged();
        updateInputArea();
    };
    connect(&m_models.state, &NotchState::quietChanged, this, showOrHide);
    connect(&m_models.state, &NotchState::hideWhenIdleChanged, this, showOrHide);
    connect(&m_models.state, &NotchState::peekChanged, this, showOrHide);
    connect(&m_models.state, &NotchState::isOpenChanged, this, showOrHide);
    connect(&m_models.state, &NotchState::heldOpenChanged, this, &NotchShell::holdFocus);
}

void NotchShell::holdFocus(bool held) {
    // A card opened from a shortcut is read with the keyboard: it takes the
    // focus so Escape reaches it, and hands it back to where it came from.
    ActiveWindow* windows = m_platform.activeWindow.get();
    if (held) {
        m_focusReturn = windows ? windows->current() : std::nullopt;
        m_panel->acceptFocus(true);
        return;
    }
    m_panel->acceptFocus(false);
    if (windows && m_focusReturn)
        windows->activate(*m_focusReturn);
    m_focusReturn.reset();
}

bool NotchShell::hidden() const {
    return m_placement->presence() != PanelGeometry::NotchPresence::drawn;
}

void NotchShell::outlineChanged() {
    const bool isHidden = hidden();
    // The input first: without a compositor a hidden notch's window is its
    // input strip, and a stale input area would show as a block for a moment.
    updateInputArea();
    m_conceal(isHidden);
    m_panel->setOutline(isHidden ? QPainterPath() : m_currentOutline());
    m_panel->setShadow(isHidden ? QRectF() : m_currentShadow());
    // The shape changed under the pointer: click-through and hover follow at once.
    m_pointer->pointerMoved();
}

void NotchShell::updateInputArea() {
    // The hit area takes pointer events whether or not the pointer is in it
    // yet: that is how the X server tells us the pointer entered it, with no
    // need to follow the pointer anywhere else.
    const std::optional<QRectF> area = m_placement->hitArea();
    if (!area) {
        m_panel->setInputArea(std::nullopt);
        return;
    }
    m_panel->setInputArea(area->translated(-QPointF(m_panel->geometry().topLeft())));
}

void NotchShell::place() {
    const QList<QScreen*> screens = QGuiApplication::screens();
    std::vector<ScreenInfo> infos;
    std::optional<std::size_t> primary;
    const std::vector<QRectF> docks = m_platform.docks->topReservations();
    for (QScreen* screen : screens) {
        if (screen == QGuiApplication::primaryScreen())
            primary = infos.size();
        ScreenInfo info;
        info.frame = screen->geometry();
        info.available = PanelGeometry::availableBelowDocks(info.frame, screen->availableGeometry(), docks);
        infos.push_back(info);
    }
    if (const std::optional<QRectF> frame = m_placement->place(infos, primary))
        m_panel->moveTo(*frame);
    m_pointer->pointerMoved();
}

void NotchShell::show() {
    m_panel->showPanel();
}

void NotchShell::followPointer() {
    m_pointer->followPointer();
}

void NotchShell::observeScreens() {
    m_platform.docks->onChange = [this] { placeSoon(); };
    connect(&m_models.state, &NotchState::notchPlacementChanged, this, &NotchShell::placeSoon);
    auto* application = qGuiApp;
    connect(application, &QGuiApplication::screenAdded, this, [this](QScreen* screen) {
        watchScreen(screen);
        placeSoon();
    });
    connect(application, &QGuiApplication::screenRemoved, this, &NotchShell::placeSoon);
    connect(application, &QGuiApplication::primaryScreenChanged, this, &NotchShell::placeSoon);
    for (QScreen* screen : QGuiApplication::screens())
        watchScreen(screen);
}

void NotchShell::watchScreen(QScreen* screen) {
    connect(screen, &QScreen::geometryChanged, this, &NotchShell::placeSoon);
    connect(screen, &QScreen::availableGeometryChanged, this, &NotchShell::placeSoon);
}

void NotchShell::placeSoon() {
    // One change of arrangement brings several signals; place once after them.
    if (m_placePending)
        return;
    m_placePending = true;
    QTimer::singleShot(0, this, [this] {
        m_placePending = false;
        place();
    });
}
