// SPDX-License-Identifier: GPL-3.0-or-later
#include "CleanTab.h"

#include "core/Models.h"
#include "core/keyboardlock/KeyboardLock.h"
#include "core/state/NotchState.h"
#include "core/state/Theme.h"
#include "core/timer/TimerModel.h"
#include "ui/keyboardlock/KeyboardLockViews.h"
#include "ui/open/OpenCard.h"
#include "ui/widgets/CountdownRing.h"
#include "ui/widgets/Fonts.h"
#include "ui/widgets/PillStyle.h"
#include "ui/widgets/Symbols.h"

#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>

namespace {

constexpr double ringSize = 138;
constexpr double rowSpacing = 26;
constexpr double columnSpacing = 10;
constexpr double buttonSpacing = 6;
constexpr CountdownRing ring{8, 16, 30, 4};

// A pill's size is the label's advance and line height in the pill font, grown by PillStyle::size.
QSizeF pillSize(const QString& label) {
    const QFontMetricsF metrics(PillStyle::font());
    return PillStyle::size({metrics.horizontalAdvance(label), metrics.height()});
}

} // namespace

CleanTab::CleanTab(KeyboardLock& lock, const NotchState& state, const Clock& clock, QWidget* parent)
    : QWidget(parent), m_lock(lock), m_clock(clock) {
    // Four redraws a second keep the ring and clock close to the real remaining time; the timer
    // runs only between showEvent and hideEvent.
    m_redraw.setInterval(250);
    connect(&m_redraw, &QTimer::timeout, this, qOverload<>(&QWidget::update));
    connect(&m_lock, &KeyboardLock::changed, this, qOverload<>(&QWidget::update));
    // The accent follows the user's choice while the view lives.
    setAccent(state.accent());
    connect(&state, &NotchState::accentNameChanged, this, [this, &state] { setAccent(state.accent()); });
}

void CleanTab::setAccent(const QColor& accent) {
    m_accent = accent;
    update();
}

// The single source of geometry for painting and for hit testing: texts and buttons in a column to
// the right of the ring, with ring and column centred vertically.
CleanTab::Layout CleanTab::layout() const {
    Layout result;
    const double columnLeft = ringSize + rowSpacing;
    // At least 1 so text is still measured, and wraps, when the tab is narrower than the ring.
    const double columnWidth = std::max(1.0, width() - columnLeft);

    // Measures the wrapped height at the column width; the block's top is set later, once the
    // whole column height is known.
    const auto wrapped = [&](const QString& text, const QFont& font, const QColor& color) {
        const QRectF bounds = QFontMetricsF(font).boundingRect(QRectF(0, 0, columnWidth, 10000),
                                                               Qt::TextWordWrap | Qt::AlignLeft, text);
        return Block{QRectF(columnLeft, 0, columnWidth, bounds.height()), text, font, color};
    };
    const QFont title = Fonts::ui(15, QFont::DemiBold);
    const QFont body = Fonts::ui(12);

    // Button i shows labels[i]; while unlocked these follow choices() in order, which is what lets
    // mouseReleaseEvent map an index back to a choice.
    std::vector<QString> labels;
    if (m_lock.isLocked()) {
        result.texts.push_back(wrapped(QStringLiteral("Keyboard locked"), title, Qt::white));
        result.texts.push_back(
            wrapped(QStringLiteral("Wipe away. Your mouse and trackpad still work. Keys come "
                                   "back when the time is up."),
                    body, Theme::dim()));
        labels.push_back(QStringLiteral("Unlock now"));
    } else {
        result.texts.push_back(wrapped(QStringLiteral("Lock the keyboard to clean it"), title, Qt::white));
        result.texts.push_back(
            wrapped(QStringLiteral("A cover fills the screen and ignores your typing until "
                                   "the time is up or you click Unlock. The power key keeps "
                                   "working."),
                    body, Theme::dim()));
        for (const auto& choice : KeyboardLockViews::choices())
            labels.push_back(choice.label);
    }

    double buttonsHeight = 0;
    for (const QString& label : labels)
        buttonsHeight = std::max(buttonsHeight, pillSize(label).height());
    std::optional<Block> problem;
    // The problem text shows only while unlocked and only when the lock reports one.
    if (!m_lock.isLocked() && !m_lock.problem().isEmpty())
        problem = wrapped(m_lock.problem(), body, Theme::dim());

    // Example: texts 20 and 32 high and pills 28 high give 20 + 10 + 32 + 10 + 28 = 100, plus 10
    // and the problem's height when there is one.
    double columnHeight = 0;
    for (const Block& block : result.texts)
        columnHeight += block.rect.height() + columnSpacing;
    columnHeight += buttonsHeight;
    if (problem)
        columnHeight += columnSpacing + problem->rect.height();

    // Ring and column are centred on the row's middle.
    const double middle = height() / 2.0;
    result.ring = QRectF(0, middle - ringSize / 2, ringSize, ringSize);
    // After this loop y is the top of the button row, since each text adds its own height plus
    // columnSpacing.
    double y = middle - columnHeight / 2;
    for (Block& block : result.texts) {
        block.rect.moveTop(y);
        y += block.rect.height() + columnSpacing;
    }
    double x = columnLeft;
    for (const QString& label : labels) {
        const QSizeF size = pillSize(label);
        // Buttons share one row at the same top, each buttonSpacing after the one before it.
        result.buttons.emplace_back(x, y, size.width(), size.height());
        x += size.width() + buttonSpacing;
    }
    result.labels = labels;
    if (problem) {
        // Placed under the button row and appended after the other texts, so texts() lists it
        // last.
        problem->rect.moveTop(y + buttonsHeight + columnSpacing);
        result.texts.push_back(*problem);
    }
    return result;
}

// Each call recomputes the layout from the current size and lock state.
std::vector<QRectF> CleanTab::buttonRects() const {
    return layout().buttons;
}

QStringList CleanTab::texts() const {
    QStringList result;
    for (const Block& block : layout().texts)
        result << block.text;
    return result;
}

// Returns the index of the first button containing the point, or -1 when the point misses them
// all.
int CleanTab::buttonAt(QPointF point) const {
    const std::vector<QRectF> rects = buttonRects();
    for (std::size_t i = 0; i < rects.size(); ++i) {
        if (rects[i].contains(point))
            return static_cast<int>(i);
    }
    return -1;
}

void CleanTab::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::TextAntialiasing);
    const Layout at = layout();
    const bool locked = m_lock.isLocked();
    // Read once per paint so the ring and the clock text show the same moment.
    const double remaining = m_lock.remaining(m_clock.now());

    ring.paintRing(painter, at.ring, KeyboardLockViews::ringFraction(remaining, m_lock.total()), m_accent);
    // Locked, the ring holds the remaining time; unlocked, it holds a keyboard symbol.
    if (locked)
        ring.paintClock(painter, at.ring, QStringLiteral("lock.fill"), m_accent,
                        TimerModel::clock(remaining));
    else
        Symbols::draw(painter, at.ring, QStringLiteral("keyboard.fill"), 28, Theme::dim());

    for (const Block& block : at.texts) {
        painter.setFont(block.font);
        painter.setPen(block.color);
        painter.drawText(block.rect, Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop, block.text);
    }
    // Drawn in place rather than as buttons so the tab keeps one layout for
    // painting and for finding what a click hit.
    const PillStyle::Colors prominent = PillStyle::colors(true, m_accent);
    for (std::size_t i = 0; i < at.buttons.size(); ++i) {
        // Only the button under the current press is drawn held; m_pressed is -1 when none is.
        const bool held = static_cast<int>(i) == m_pressed;
        PillStyle::paint(painter, at.buttons[i], prominent,
                         held ? PillStyle::Press::held : PillStyle::Press::released, at.labels[i]);
    }
}

void CleanTab::mousePressEvent(QMouseEvent* event) {
    // Remembers which button the press hit, or -1, for the release to compare against.
    m_pressed = buttonAt(event->position());
    update();
}

void CleanTab::mouseReleaseEvent(QMouseEvent* event) {
    const int pressed = m_pressed;
    m_pressed = -1;
    update();
    // A click counts only when the release lands on the same button the press hit.
    if (pressed < 0 || buttonAt(event->position()) != pressed)
        return;
    // While locked the only button is "Unlock now", so any index unlocks.
    if (m_lock.isLocked()) {
        m_lock.unlock();
        return;
    }
    // The index picks the choice with the same position, because the unlocked labels were built
    // from choices() in order.
    m_lock.lock(KeyboardLockViews::choices()[static_cast<std::size_t>(pressed)].seconds);
}

void CleanTab::showEvent(QShowEvent*) {
    m_redraw.start();
}

void CleanTab::hideEvent(QHideEvent*) {
    m_redraw.stop();
}

QWidget* makeCleanTab(const CardParts& parts) {
    // Builds the tab with no parent from the shared keyboard lock, notch state and clock.
    return new CleanTab(parts.models.keys, parts.models.state, parts.clock);
}
