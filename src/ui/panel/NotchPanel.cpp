// SPDX-License-Identifier: GPL-3.0-or-later
#include "NotchPanel.h"

#include "core/panel/PanelGeometry.h"
#include "platform/WindowSystem.h"

#include <QEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWheelEvent>
#include <QWindow>

namespace {
// Pixels a compositor may blend at the outline's edge.
constexpr int softEdge = 2;
} // namespace

NotchPanel::NotchPanel(WindowSystem& windowSystem)
    : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint | Qt::X11BypassWindowManagerHint |
                           Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus |
                           Qt::NoDropShadowWindowHint),
      m_windowSystem(windowSystem) {
    setWindowTitle(QStringLiteral("Tobrin"));
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_X11DoNotAcceptFocus);
    setAttribute(Qt::WA_NoSystemBackground);
    // The panel is never the active window while the pointer rests on it, and Qt
    // shows tooltips only over active windows unless told otherwise.
    setAttribute(Qt::WA_AlwaysShowToolTips);
    setFixedSize(PanelGeometry::panelSize.toSize());
    m_windowSystem.onCompositingChange = [this] { applyBounding(); };
}

NotchPanel::~NotchPanel() = default;

void NotchPanel::setContent(QWidget* content) {
    m_content = content;
    content->setParent(this);
    content->setGeometry(rect());
    content->show();
}

void NotchPanel::moveTo(const QRectF& frame) {
    setGeometry(frame.toAlignedRect());
}

void NotchPanel::showPanel() {
    if (!m_hinted) {
        // The window must exist, unmapped, for its properties to be in place when it maps.
        winId();
        m_windowSystem.attach(nativeWindow());
        windowHandle()->installEventFilter(this);
        m_hinted = true;
        applyBounding();
        applyInput();
    }
    show();
    raise();
}

std::uintptr_t NotchPanel::nativeWindow() const {
    return windowHandle() ? static_cast<std::uintptr_t>(windowHandle()->winId()) : 0;
}

double NotchPanel::devicePixelRatioOfWindow() const {
    return windowHandle() ? windowHandle()->devicePixelRatio() : 1.0;
}

bool NotchPanel::isTranslucent() const {
    return m_windowSystem.isComposited();
}

void NotchPanel::setOutline(const QPainterPath& outline) {
    if (outline == m_outline)
        return;
    m_outline = outline;
    applyBounding();
}

void NotchPanel::applyBounding() {
    if (!m_hinted)
        return;
    // Without a compositor every transparent pixel would show black, so the
    // window is cut exactly; with one the outline keeps its anti-aliased edge.
    // Either way nothing outside the shape is part of the window, which is what
    // compositors draw shadows around and what Wayland gets to see.
    // With a compositor the window also reaches over its input area, where it
    // is transparent: a press on the card while it springs open lands on the
    // card's place rather than falling through to the window below.
    const double ratio = devicePixelRatioOfWindow();
    const QRect shadow = QRectF(m_shadow.topLeft() * ratio, m_shadow.size() * ratio)
                             .toAlignedRect()
                             .intersected(QRect(QPoint(0, 0), size() * ratio));
    m_windowSystem.setBounding(nativeWindow(),
                               boundingRegion(regionOfOutline(m_outline, ratio),
                                              m_appliedInput.value_or(QRegion()), shadow, isTranslucent()));
}

QRegion NotchPanel::boundingRegion(const QRegion& outline, const QRegion& input, const QRect& shadow,
                                   bool translucent) {
    // A hidden notch keeps only its input strip, which the X server would
    // clip away outside the window's bounding region.
    if (!translucent)
        return outline.isEmpty() ? input : outline;
    // The shadow is drawn into the window: cut the window short of it and the
    // blur ends at a hard edge.
    return grownBy(outline, softEdge).united(input).united(shadow);
}

void NotchPanel::setShadow(const QRectF& shadow) {
    if (shadow == m_shadow)
        return;
    m_shadow = shadow;
    applyBounding();
}

void NotchPanel::setInputArea(const std::optional<QRectF>& area) {
    // Asked on every pointer move and poll; mostly nothing changed.
    if (area == m_inputArea && m_appliedInput)
        return;
    m_inputArea = area;
    applyInput();
}

void NotchPanel::applyInput() {
    if (!m_hinted)
        return;
    const double ratio = devicePixelRatioOfWindow();
    QRegion region;
    if (m_inputArea) {
        const QRectF& a = *m_inputArea;
        region = QRegion(QRectF(a.x() * ratio, a.y() * ratio, a.width() * ratio, a.height() * ratio)
                             .toAlignedRect()
                             .intersected(QRect(QPoint(0, 0), size() * ratio)));
    }
    // The decision runs on every pointer move; the server only hears of changes.
    if (m_appliedInput && *m_appliedInput == region)
        return;
    m_appliedInput = region;
    m_windowSystem.setInput(nativeWindow(), region);
    // The bounding region holds the input area with a compositor, and the
    // hidden notch's strip without one.
    applyBounding();
}

QRegion NotchPanel::grownBy(const QRegion& region, int pixels) {
    QRegion grown = region;
    for (int step = 0; step < pixels; ++step)
        grown = grown.united(grown.translated(1, 0)).united(grown.translated(-1, 0));
    for (int step = 0; step < pixels; ++step)
        grown = grown.united(grown.translated(0, 1)).united(grown.translated(0, -1));
    return grown;
}

bool NotchPanel::needsKeyboard(const QWidget* target) const {
    // A click may land on a text field's inner parts (a text editor's
    // viewport), so the field is looked for among the target's parents too.
    for (const QWidget* widget = target; widget && widget != this; widget = widget->parentWidget()) {
        if (widget->testAttribute(Qt::WA_InputMethodEnabled) && (widget->focusPolicy() & Qt::ClickFocus))
            return true;
    }
    return false;
}

void NotchPanel::acceptFocus(bool accept) {
    QWindow* window = windowHandle();
    if (!window)
        return;
    // Already taking the keyboard but without it (a click on the notes field after
    // the focus went elsewhere): ask again.
    if (accept && !window->flags().testFlag(Qt::WindowDoesNotAcceptFocus)) {
        if (!window->isActive())
            m_windowSystem.takeFocus(nativeWindow());
        return;
    }
    if (window->flags().testFlag(Qt::WindowDoesNotAcceptFocus) == !accept)
        return;
    // Changed on the window, not the widget: the widget's flags would re-create it.
    window->setFlag(Qt::WindowDoesNotAcceptFocus, !accept);
    if (!accept) {
        m_windowSystem.giveBackFocus(nativeWindow());
        return;
    }
    m_windowSystem.rememberFocus(nativeWindow());
    window->requestActivate();
    m_windowSystem.takeFocus(nativeWindow());
}

bool NotchPanel::eventFilter(QObject* watched, QEvent* event) {
    if (watched != windowHandle())
        return false;
    switch (event->type()) {
    case QEvent::MouseMove:
    case QEvent::Enter:
    case QEvent::Leave:
        if (onPointerEvent)
            onPointerEvent();
        break;
    case QEvent::Wheel:
        if (onWheel)
            onWheel(*static_cast<QWheelEvent*>(event));
        break;
    case QEvent::KeyPress:
        if (static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape && onEscape) {
            onEscape();
            return true;
        }
        break;
    case QEvent::MouseButtonPress: {
        if (needsKeyboard(childAt(static_cast<QMouseEvent*>(event)->position().toPoint())))
            acceptFocus(true);
        break;
    }
    default:
        break;
    }
    return false;
}
