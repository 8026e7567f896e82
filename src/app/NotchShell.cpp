#include "NotchShell.h"

#include "app/NotchPanel.h"
#include "app/PlatformServices.h"
#include "core/Models.h"
#include "core/panel/NotchPlacement.h"
#include "core/pointer/PointerController.h"
#include "platform/ActiveWindow.h"
#include "ui/notch/NotchRootView.h"

#include <QGuiApplication>
#include <QScreen>
#include <QTimer>

NotchShell::NotchShell(Models& models, PlatformServices& platform)
    : m_models(models), m_platform(platform),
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
    connect(view, &View::outlineChanged, this, &NotchShell::outlineChanged);
    outlineChanged();
}

void NotchShell::build() {
    m_panel = std::make_unique<NotchPanel>(*m_platform.windowSystem);
    host(new NotchRootView(m_models));

    m_pointer->setTakesMouse = [this](bool takesMouse) { updateInputArea(takesMouse); };
    m_panel->onPointerEvent = [this] { m_pointer->pointerMoved(); };
    m_panel->onScroll = [this](const ScrollSample& sample) { m_pointer->scrolled(sample); };
    connect(&m_models.state, &NotchState::isOpenChanged, this, [this](bool isOpen) {
        if (!isOpen)
            m_panel->acceptFocus(false);
    });
    m_panel->onEscape = [this] { m_models.state.close(); };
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

void NotchShell::outlineChanged() {
    m_panel->setOutline(m_currentOutline());
    // The shape changed under the pointer: click-through and hover follow at once.
    m_pointer->pointerMoved();
}

void NotchShell::updateInputArea(bool takesMouse) {
    if (!takesMouse) {
        m_panel->setInputArea(std::nullopt);
        return;
    }
    const QRectF area = PanelGeometry::grown(m_placement->shapeRect(), PanelGeometry::hitMargin);
    m_panel->setInputArea(area.translated(-QPointF(m_panel->geometry().topLeft())));
}

void NotchShell::place() {
    const QList<QScreen*> screens = QGuiApplication::screens();
    std::vector<ScreenInfo> infos;
    std::optional<std::size_t> primary;
    for (QScreen* screen : screens) {
        if (screen == QGuiApplication::primaryScreen())
            primary = infos.size();
        infos.push_back({screen->geometry(), screen->availableGeometry()});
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
