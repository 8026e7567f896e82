/*
 * Draws the notch as a filled black rectangle whose outline follows the state. sync recomputes the
 * outline when the notch opens, closes, peeks or changes size, and emits outlineChanged only when
 * the outline really differs. A press inside the outline opens a closed notch.
 */
#include "PlaceholderRootView.h"

#include "app/NotchPlacement.h"
#include "core/Models.h"

#include <QMouseEvent>
#include <QPainter>

PlaceholderRootView::PlaceholderRootView(Models& models, QWidget* parent)
    : QWidget(parent), m_models(models) {
    // A fixed size keeps the frame used in sync equal to the whole panel.
    setFixedSize(NotchGeometry::panelSize.toSize());
    NotchState& state = models.state;
    connect(&state, &NotchState::isOpenChanged, this, &PlaceholderRootView::sync);
    connect(&state, &NotchState::peekChanged, this, &PlaceholderRootView::sync);
    connect(&state, &NotchState::notchSizeChanged, this, &PlaceholderRootView::sync);
    sync();
}

QPainterPath PlaceholderRootView::currentOutline() const {
    return m_outline;
}

void PlaceholderRootView::sync() {
    const NotchState& state = m_models.state;
    const Live live = m_models.live();
    const QSizeF size = state.isOpen() ? NotchGeometry::openSize : state.closedSize(live);
    const QRectF frame(0, 0, width(), height());
    QPainterPath outline;
    outline.addRect(NotchGeometry::shapeRect(frame, size, state.ear(live)));
    // An unchanged outline skips the repaint and the signal, so listeners never react to no-op
    // syncs.
    if (outline == m_outline)
        return;
    m_outline = outline;
    update();
    emit outlineChanged();
}

void PlaceholderRootView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillPath(m_outline, Qt::black);
}

void PlaceholderRootView::mousePressEvent(QMouseEvent* event) {
    if (!m_models.state.isOpen() && m_outline.contains(event->position()))
        m_models.state.open();
}
