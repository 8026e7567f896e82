// SPDX-License-Identifier: GPL-3.0-or-later
#include "NotchRootView.h"

#include "core/state/NotchState.h"
#include "core/state/Theme.h"
#include "ui/notch/ClosedView.h"
#include "ui/notch/NotchInputs.h"
#include "ui/widgets/Fonts.h"

#include <algorithm>
#include <cmath>

#include <QCoreApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPathStroker>
#include <QWindow>

namespace {

// How far the blurred shadow reaches beyond the shape on each side.
constexpr int shadowMargin = 24;

// A three-pass box blur of the alpha channel: close enough to a Gaussian of
// the given radius and cheap enough to run once.
void blurAlpha(QImage& image, int radius) {
    const int width = image.width();
    const int height = image.height();
    std::vector<int> line(static_cast<std::size_t>(std::max(width, height)));
    const auto pass = [&](bool horizontal) {
        const int length = horizontal ? width : height;
        const int lines = horizontal ? height : width;
        for (int l = 0; l < lines; ++l) {
            const auto at = [&](int i) -> uchar& {
                return horizontal ? image.scanLine(l)[i] : image.scanLine(i)[l];
            };
            for (int i = 0; i < length; ++i)
                line[static_cast<std::size_t>(i)] = at(i);
            int sum = 0;
            for (int i = -radius; i <= radius; ++i)
                sum += line[static_cast<std::size_t>(std::clamp(i, 0, length - 1))];
            for (int i = 0; i < length; ++i) {
                at(i) = static_cast<uchar>(sum / (2 * radius + 1));
                sum += line[static_cast<std::size_t>(std::min(i + radius + 1, length - 1))];
                sum -= line[static_cast<std::size_t>(std::max(i - radius, 0))];
            }
        }
    };
    for (int round = 0; round < 3; ++round) {
        pass(true);
        pass(false);
    }
}

} // namespace

NotchRootView::NotchRootView(const NotchSources& sources, const Clock& clock, QWidget* parent)
    : QWidget(parent), m_state(sources.state), m_inputs(new NotchInputs(sources, clock, this)),
      m_closed(new ClosedView(*m_inputs, this)), m_open(new QWidget(this)), m_animator(channelCount) {
    Fonts::load();
    setFixedSize(PanelGeometry::panelSize.toSize());
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_NoSystemBackground);
    setAutoFillBackground(false);
    m_open->setGeometry(openRect().toRect());
    m_open->hide();
    applyPalette();

    connect(m_inputs, &NotchInputs::changed, this, &NotchRootView::sync);
    connect(&sources.state, &NotchState::accentNameChanged, this, &NotchRootView::applyPalette);
    connect(&m_animator, &SpringAnimator::stepped, this, &NotchRootView::stepped);
    connect(&m_animator, &SpringAnimator::settled, this, &NotchRootView::settled);

    m_shownOpen = sources.state.isOpen();
    sync();
    finishAnimations();
}

NotchRootView::~NotchRootView() = default;

void NotchRootView::setOpenView(QWidget* view) {
    if (!view || view == m_open)
        return;
    view->setParent(this);
    view->setGeometry(openRect().toRect());
    view->setVisible(m_open->isVisible());
    delete m_open;
    m_open = view;
}

NotchGeometry NotchRootView::targetGeometry() const {
    return notchGeometry(m_state, m_inputs->live());
}

bool NotchRootView::isAnimating() const {
    return m_animator.isMoving();
}

void NotchRootView::sync() {
    const NotchState& state = m_state;
    const NotchGeometry geometry = targetGeometry();
    const bool openChanged = state.isOpen() != m_shownOpen;
    const Spring spring = openChanged ? openSpring : changeSpring;
    m_animator.animateTo(bodyWidth, geometry.body.width(), spring);
    m_animator.animateTo(bodyHeight, geometry.body.height(), spring);
    m_animator.animateTo(ear, geometry.ear, spring);
    m_animator.animateTo(bottom, geometry.bottom, spring);
    m_animator.animateTo(shadow, state.isOpen() ? shadowOpacity : 0, spring);
    m_animator.animateTo(openness, state.isOpen() ? 1 : 0, spring);
    // While the shape changes, the closed view keeps room for the contents
    // that fade out as it shrinks; the mask keeps them inside the shape.
    const QRect closed = closedRect().toAlignedRect();
    const bool keepRoom = m_animator.isMoving() && m_closed->isVisible();
    m_closed->setGeometry(keepRoom ? closed.united(m_closed->geometry()) : closed);
    if (openChanged) {
        m_shownOpen = state.isOpen();
        startTransition();
        // A frame drawn now would show the shape as it already is: the
        // spring's first step is drawn at once instead, a frame sooner.
        m_animator.advance(SpringAnimator::frameSeconds);
    }
    if (!m_animator.isMoving())
        updateClosedMask();
}

void NotchRootView::startTransition() {
    // Widgets cannot fade or scale themselves, so while the notch opens or
    // closes both contents are drawn from pictures taken at the start.
    m_closedSnapshot = m_closed->grab();
    m_openSnapshot = m_open->grab();
    m_closed->hide();
    m_open->hide();
    m_transition = true;
    update();
}

void NotchRootView::endTransition() {
    if (!m_transition)
        return;
    m_transition = false;
    m_closedSnapshot = QPixmap();
    m_openSnapshot = QPixmap();
    const bool open = m_state.isOpen();
    m_open->setVisible(open);
    m_closed->setVisible(!open);
    m_closed->sync();
    update();
}

void NotchRootView::finishAnimations() {
    for (int channel = 0; channel < channelCount; ++channel)
        m_animator.jumpTo(channel, m_animator.target(channel));
    m_closed->setGeometry(closedRect().toAlignedRect());
    endTransition();
    m_closed->finishAnimations();
    if (!m_transition) {
        const bool open = m_state.isOpen();
        m_open->setVisible(open);
        m_closed->setVisible(!open);
    }
    updateClosedMask();
    update();
    emit outlineChanged();
}

void NotchRootView::stepped() {
    updateClosedMask();
    const QRect dirty = dirtyRect();
    update(dirty.united(m_lastDirty));
    m_lastDirty = dirty;
    emit outlineChanged();
}

void NotchRootView::settled() {
    m_closed->setGeometry(closedRect().toAlignedRect());
    endTransition();
    updateClosedMask();
}

QRectF NotchRootView::frameRect() const {
    const double w = m_animator.value(bodyWidth) + 2 * m_animator.value(ear);
    const double h = m_animator.value(bodyHeight);
    return {(width() - w) / 2, 0, w, h};
}

QRectF NotchRootView::closedRect() const {
    const QSizeF size = m_state.closedSize(m_inputs->live());
    return {(width() - size.width()) / 2, 0, size.width(), size.height()};
}

QRectF NotchRootView::openRect() const {
    return {(width() - openBodySize.width()) / 2, 0, openBodySize.width(), openBodySize.height()};
}

QRect NotchRootView::dirtyRect() const {
    const QRectF frame = frameRect();
    if (m_animator.value(shadow) <= 0 && m_animator.target(shadow) <= 0)
        return frame.toAlignedRect().adjusted(-1, 0, 1, 1);
    return frame.adjusted(-shadowMargin, 0, shadowMargin, shadowOffset + shadowMargin).toAlignedRect();
}

void NotchRootView::advanceAnimations(double seconds) {
    m_animator.advance(seconds);
    // The closed view's fades move with the springs, so a stepped frame shows both as they are.
    m_closed->advanceChange(seconds);
}

QRectF NotchRootView::shadowRect() const {
    const QRectF frame = frameRect();
    if (m_animator.value(shadow) <= 0.002 || frame.width() <= 0 || frame.height() <= 0)
        return {};
    // The blurred picture is made once at the open size and stretched with the shape.
    const double sx = frame.width() / (openBodySize.width() + 2 * openEar);
    const double sy = frame.height() / openBodySize.height();
    const QSizeF picture(std::round(openBodySize.width() + 2 * openEar) + 2 * shadowMargin,
                         std::round(openBodySize.height()) + 2 * shadowMargin);
    return {frame.left() - shadowMargin * sx, frame.top() + shadowOffset - shadowMargin * sy,
            picture.width() * sx, picture.height() * sy};
}

void NotchRootView::setConcealed(bool concealed) {
    if (concealed == m_concealed)
        return;
    m_concealed = concealed;
    update();
}

QPainterPath NotchRootView::currentOutline() const {
    const NotchShape shape{std::max(0.0, m_animator.value(ear)), std::max(0.0, m_animator.value(bottom))};
    return shape.path(frameRect());
}

bool NotchRootView::shapeContains(QPointF point) const {
    return currentOutline().contains(point);
}

void NotchRootView::updateClosedMask() {
    if (!m_closed->isVisible())
        return;
    // While the shape is still smaller than the closed content, the content
    // must not show outside it.
    const QRectF body = frameRect().adjusted(m_animator.value(ear), 0, -m_animator.value(ear), 0);
    const QRectF content = m_closed->geometry();
    if (body.contains(content)) {
        if (!m_closed->mask().isEmpty())
            m_closed->clearMask();
        return;
    }
    // A mask is made of whole pixels and would take in the ones the outline
    // only grazes; inset the outline by a pixel so no glyph peeks out below it.
    const QPainterPath outline = currentOutline().translated(-content.topLeft());
    QPainterPathStroker edge;
    edge.setWidth(2);
    const QPainterPath inside = outline.subtracted(edge.createStroke(outline));
    m_closed->setMask(QRegion(inside.toFillPolygon().toPolygon()));
}

void NotchRootView::applyPalette() {
    // The notch is always dark; child views take their colours from here.
    QPalette dark = palette();
    dark.setColor(QPalette::Window, Qt::black);
    dark.setColor(QPalette::WindowText, Qt::white);
    dark.setColor(QPalette::Base, Theme::faint());
    dark.setColor(QPalette::AlternateBase, Theme::white(0.05f));
    dark.setColor(QPalette::Text, Qt::white);
    dark.setColor(QPalette::ButtonText, Qt::white);
    dark.setColor(QPalette::Button, Theme::controlFill());
    dark.setColor(QPalette::PlaceholderText, Theme::dim());
    dark.setColor(QPalette::Highlight, m_state.accent());
    dark.setColor(QPalette::HighlightedText, Qt::black);
    setPalette(dark);
}

const QImage& NotchRootView::shadowImage() {
    if (!m_shadow.isNull())
        return m_shadow;
    // Drawn once for the open shape and stretched to the shape of the moment:
    // the shadow only shows while the notch is open or opening.
    const QSizeF frame(openBodySize.width() + 2 * openEar, openBodySize.height());
    QImage alpha(qRound(frame.width()) + 2 * shadowMargin, qRound(frame.height()) + 2 * shadowMargin,
                 QImage::Format_Alpha8);
    alpha.fill(0);
    {
        QPainter painter(&alpha);
        painter.setRenderHint(QPainter::Antialiasing);
        const NotchShape shape{openEar, openBottom};
        painter.fillPath(shape.path(QRectF(QPointF(shadowMargin, shadowMargin), frame)), Qt::black);
    }
    blurAlpha(alpha, static_cast<int>(shadowBlur / 2));
    m_shadow = QImage(alpha.size(), QImage::Format_ARGB32_Premultiplied);
    m_shadow.fill(Qt::transparent);
    for (int y = 0; y < alpha.height(); ++y) {
        const uchar* from = alpha.constScanLine(y);
        auto* to = reinterpret_cast<QRgb*>(m_shadow.scanLine(y));
        for (int x = 0; x < alpha.width(); ++x)
            to[x] = qRgba(0, 0, 0, from[x]);
    }
    return m_shadow;
}

void NotchRootView::paintEvent(QPaintEvent* event) {
    if (m_concealed)
        return;
    QPainter painter(this);
    const QRectF frame = frameRect();
    if (frame.width() <= 0 || frame.height() <= 0)
        return;
    // The level bars and countdowns repaint small patches well inside the
    // shape many times a second; those need only black beneath them.
    const double e = m_animator.value(ear);
    const double r = m_animator.value(bottom);
    const QRectF inner = frame.adjusted(e, 0, -e, -r);
    if (!m_transition && inner.contains(QRectF(event->rect()))) {
        painter.fillRect(event->rect(), Qt::black);
        return;
    }
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);

    const double shadowStrength = m_animator.value(shadow);
    if (const QRectF target = shadowRect(); !target.isEmpty()) {
        const QImage& image = shadowImage();
        painter.setOpacity(std::min(1.0, shadowStrength));
        painter.drawImage(target, image);
        painter.setOpacity(1);
    }

    const QPainterPath outline = currentOutline();
    painter.fillPath(outline, Qt::black);

    if (!m_transition)
        return;
    painter.setClipPath(outline);
    const double open = m_animator.value(openness);
    const double closedOpacity = std::clamp(1 - open, 0.0, 1.0);
    if (closedOpacity > 0 && !m_closedSnapshot.isNull()) {
        painter.setOpacity(closedOpacity);
        painter.drawPixmap(m_closed->geometry().topLeft(), m_closedSnapshot);
    }
    const double openOpacity = std::clamp(open, 0.0, 1.0);
    if (openOpacity > 0 && !m_openSnapshot.isNull()) {
        const QRectF card = openRect();
        const double scale = 0.9 + 0.1 * open;
        painter.setOpacity(openOpacity);
        painter.translate(card.center().x(), card.top());
        painter.scale(scale, scale);
        painter.drawPixmap(QPointF(-card.width() / 2, 0), m_openSnapshot);
    }
}

void NotchRootView::mousePressEvent(QMouseEvent* event) {
    if (m_transition && m_state.isOpen() && openRect().contains(event->position())) {
        event->accept();
        pressWhileOpening(*event);
        return;
    }
    m_pressInside =
        event->button() == Qt::LeftButton && !m_state.isOpen() && shapeContains(event->position());
    if (!m_pressInside) {
        event->ignore();
        return;
    }
    event->accept();
}

void NotchRootView::pressWhileOpening(const QMouseEvent& event) {
    // While the card springs open only its picture shows, and the press would
    // end here. Someone who reaches for a button wants the card now: it takes
    // its place at once, and the press goes again to the window, which hands
    // it, and the release after it, to whatever is under the pointer now. It
    // goes at once: the release may be queued behind it already.
    finishAnimations();
    QWindow* target = window()->windowHandle();
    if (!target)
        return;
    const QPointF at = mapTo(window(), event.position());
    QMouseEvent again(QEvent::MouseButtonPress, at, at, event.globalPosition(), event.button(),
                      event.buttons(), event.modifiers(), event.pointingDevice());
    QCoreApplication::sendEvent(target, &again);
}

void NotchRootView::mouseReleaseEvent(QMouseEvent* event) {
    const bool click = m_pressInside && event->button() == Qt::LeftButton && shapeContains(event->position());
    m_pressInside = false;
    if (!click || m_state.isOpen()) {
        event->ignore();
        return;
    }
    event->accept();
    if (m_inputs->keysLocked())
        m_state.open(Tab::clean);
    else
        m_state.open();
}
