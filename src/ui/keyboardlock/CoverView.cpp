// SPDX-License-Identifier: GPL-3.0-or-later
#include "CoverView.h"

#include "core/keyboardlock/KeyboardLock.h"
#include "core/state/NotchState.h"
#include "core/state/Theme.h"
#include "core/timer/TimerModel.h"
#include "ui/keyboardlock/KeyboardLockViews.h"
#include "ui/widgets/CountdownRing.h"
#include "ui/widgets/Fonts.h"
#include "ui/widgets/PillStyle.h"

#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>

namespace {

constexpr double ringSize = 240;
constexpr double stackSpacing = 26;
constexpr double textSpacing = 8;
constexpr double buttonPaddingX = 26;
constexpr double buttonPaddingY = 12;
constexpr CountdownRing ring{12, 26, 54, 6};

QFont titleFont() {
    return Fonts::ui(28, QFont::DemiBold);
}
QFont bodyFont() {
    return Fonts::ui(15);
}
QFont countFont() {
    return Fonts::ui(15, QFont::Medium);
}
QFont buttonFont() {
    return Fonts::ui(16, QFont::DemiBold);
}

double lineHeight(const QFont& font) {
    return QFontMetricsF(font).height();
}

// Title, body and count lines with two gaps; layout and paintEvent both rely on it, so the button
// sits below the painted count line.
double textBlockHeight() {
    return lineHeight(titleFont()) + textSpacing + lineHeight(bodyFont()) + textSpacing +
           lineHeight(countFont());
}

const QString unlockLabel = QStringLiteral("Unlock now");

} // namespace

CoverView::CoverView(KeyboardLock& lock, const Clock& clock, const NotchState& state, QWidget* parent)
    : QWidget(parent), m_lock(lock), m_clock(clock), m_state(state) {
    // The cover never takes keyboard focus; with an opaque paint the whole area is filled black
    // each time.
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_OpaquePaintEvent);
    m_redraw.setInterval(250);
    connect(&m_redraw, &QTimer::timeout, this, qOverload<>(&QWidget::update));
    connect(&m_lock, &KeyboardLock::changed, this, qOverload<>(&QWidget::update));
}

// Stacks ring, text and button centred horizontally and centres the whole stack vertically; on a
// short widget the top goes negative and the stack is clipped.
CoverView::Layout CoverView::layout() const {
    const QFontMetricsF buttonMetrics(buttonFont());
    // The button is the label's size plus 26 pixels of padding on each side and 12 above and
    // below.
    const QSizeF button(buttonMetrics.horizontalAdvance(unlockLabel) + 2 * buttonPaddingX,
                        buttonMetrics.height() + 2 * buttonPaddingY);
    const double total = ringSize + stackSpacing + textBlockHeight() + stackSpacing + button.height();
    const double top = (height() - total) / 2;
    const double centreX = width() / 2.0;
    Layout result;
    result.ring = QRectF(centreX - ringSize / 2, top, ringSize, ringSize);
    result.textTop = result.ring.bottom() + stackSpacing;
    result.button = QRectF(centreX - button.width() / 2, result.textTop + textBlockHeight() + stackSpacing,
                           button.width(), button.height());
    return result;
}

QRectF CoverView::unlockButtonRect() const {
    return layout().button;
}

void CoverView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), Qt::black);
    painter.setRenderHint(QPainter::TextAntialiasing);
    const Layout at = layout();

    // Read once so the ring and the clock show the same remaining time.
    const double remaining = m_lock.remaining(m_clock.now());
    ring.paintRing(painter, at.ring, KeyboardLockViews::ringFraction(remaining, m_lock.total()),
                   m_state.accent());
    ring.paintClock(painter, at.ring, QStringLiteral("lock.fill"), m_state.accent(),
                    TimerModel::clock(remaining));

    double y = at.textTop;
    painter.setPen(Qt::white);
    painter.setFont(titleFont());
    painter.drawText(QRectF(0, y, width(), lineHeight(titleFont())), Qt::AlignHCenter | Qt::AlignTop,
                     KeyboardLockViews::coverTitle(m_lock.hasFocus()));
    y += lineHeight(titleFont()) + textSpacing;
    painter.setPen(Theme::dim());
    painter.setFont(bodyFont());
    painter.drawText(QRectF(0, y, width(), lineHeight(bodyFont())), Qt::AlignHCenter | Qt::AlignTop,
                     QStringLiteral("Wipe away. Your mouse and trackpad still work."));
    y += lineHeight(bodyFont()) + textSpacing;
    painter.setPen(m_state.accent());
    const QString count = KeyboardLockViews::ignoredText(m_lock.ignored());
    const double countWidth = Fonts::tabularWidth(countFont(), count);
    // Tabular figures keep the count's width steady as digits change; the baseline sits one ascent
    // below y so this line is top-aligned like the two above it.
    Fonts::drawTabular(painter,
                       QPointF(width() / 2.0 - countWidth / 2, y + QFontMetricsF(countFont()).ascent()),
                       countFont(), count);

    PillStyle::paint(painter, at.button, PillStyle::colors(true, m_state.accent()),
                     m_pressed ? PillStyle::Press::held : PillStyle::Press::released, unlockLabel,
                     buttonFont());
}

void CoverView::mousePressEvent(QMouseEvent* event) {
    // The press counts only when it starts inside the button.
    m_pressed = unlockButtonRect().contains(event->position());
    update();
}

void CoverView::mouseReleaseEvent(QMouseEvent* event) {
    // Unlocks only when both press and release fall inside the button.
    const bool clicked = m_pressed && unlockButtonRect().contains(event->position());
    m_pressed = false;
    update();
    if (clicked)
        m_lock.unlock();
}

void CoverView::showEvent(QShowEvent*) {
    // Redraws four times a second while shown so the countdown keeps moving.
    m_redraw.start();
}

void CoverView::hideEvent(QHideEvent*) {
    m_redraw.stop();
}
