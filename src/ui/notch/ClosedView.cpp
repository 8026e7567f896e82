#include "ClosedView.h"

#include "core/Models.h"
#include "ui/lyrics/CurrentLyric.h"
#include "ui/lyrics/LyricRow.h"
#include "ui/notch/NotchInputs.h"
#include "ui/widgets/ArtView.h"
#include "ui/widgets/EQBars.h"
#include "ui/widgets/Fonts.h"
#include "ui/widgets/MiniBar.h"
#include "ui/widgets/Symbols.h"

#include <algorithm>

#include <QFontMetricsF>
#include <QGraphicsOpacityEffect>
#include <QPainter>

using namespace ClosedMetrics;

namespace {

constexpr int countdownMilliseconds = 500;
constexpr int lyricFadeMilliseconds = 250;

} // namespace

ClosedView::ClosedView(NotchInputs& inputs, QWidget* parent)
    : QWidget(parent), m_inputs(inputs), m_art(new ArtView(artSize, artRadius, this)),
      m_bars(new EQBars({5.1, 7.3, 4.2, 6.4}, {0, 1.3, 2.1, 0.6}, this)), m_bar(new MiniBar(this)),
      m_lyric(new LyricRow(inputs.models().music, inputs.models().lyrics, this)),
      m_lyricOpacity(new QGraphicsOpacityEffect(m_lyric)) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    m_art->hide();
    m_bars->hide();
    m_bar->hide();
    m_lyric->hide();
    m_lyric->setGraphicsEffect(m_lyricOpacity);
    m_lyricOpacity->setEnabled(false);
    m_lyricFade.setDuration(lyricFadeMilliseconds);
    m_lyricFade.setEasingCurve(QEasingCurve::InOutQuad);
    connect(&m_lyricFade, &QVariantAnimation::valueChanged, this,
            [this](const QVariant& value) { m_lyricOpacity->setOpacity(value.toDouble()); });
    connect(&m_lyricFade, &QVariantAnimation::finished, this, [this] {
        // The effect draws through an offscreen picture; drop it once the row stands still.
        m_lyricOpacity->setEnabled(false);
        if (!m_lyricShown)
            m_lyric->hide();
    });
    m_countdownTick.setInterval(countdownMilliseconds);
    connect(&m_countdownTick, &QTimer::timeout, this, [this] { update(rightSlotRect().toAlignedRect()); });
    connect(&inputs, &NotchInputs::changed, this, &ClosedView::sync);
    sync();
}

ClosedFacts ClosedView::facts() const {
    const Models& models = m_inputs.models();
    const NotchState& state = models.state;
    const TimerModel& timer = models.timer;
    const MusicValues music = m_inputs.music();
    ClosedFacts facts;
    facts.peek = state.peek();
    facts.live = m_inputs.live();
    facts.showMusic = state.showMusic();
    facts.timerPaused = !timer.isRunning() && timer.pausedLeft().has_value();
    if (timer.focusRound())
        facts.focusBreak = timer.focusBreak();
    facts.accent = state.accent();
    facts.tint = m_inputs.tint();
    facts.title = music.title;
    facts.artist = music.artist;
    facts.focusLabel = timer.focusLabel().value_or(QString());
    return facts;
}

bool ClosedView::slotsHaveRoom() const {
    const double notchWidth = m_inputs.state().notchSize().width();
    return width() + 0.5 >= notchWidth + 2 * slotWidth;
}

QRectF ClosedView::leftSlotRect() const {
    return {0, 0, slotWidth, m_inputs.state().notchSize().height()};
}

QRectF ClosedView::rightSlotRect() const {
    return {width() - slotWidth, 0, slotWidth, m_inputs.state().notchSize().height()};
}

QRectF ClosedView::rowRect() const {
    const double top = m_inputs.state().notchSize().height();
    return {rowPadding, top, width() - 2 * rowPadding, rowBelow(facts()).height()};
}

void ClosedView::sync() {
    const ClosedFacts now = facts();
    const bool room = slotsHaveRoom();
    const Slot left = room ? leftSlot(now) : Slot{};
    const Slot right = room ? rightSlot(now) : Slot{};

    m_art->setVisible(left.kind == SlotKind::art);
    if (left.kind == SlotKind::art)
        m_art->setImage(m_inputs.music().artwork);

    m_bars->setVisible(right.kind == SlotKind::eqBars);
    m_bars->setColor(right.color);
    m_bars->setPlaying(m_inputs.music().isPlaying);

    const bool showBar = right.kind == SlotKind::miniBar;
    if (showBar && !m_bar->isVisible())
        m_bar->jumpToFraction(right.fraction);
    m_bar->setVisible(showBar);
    if (showBar) {
        m_bar->setColor(right.color);
        m_bar->setFraction(right.fraction);
    }
    showLyric(rowBelow(now).kind == RowKind::lyric);
    place();
    updateTicking();
    update();
}

void ClosedView::finishAnimations() {
    if (m_lyricFade.state() != QAbstractAnimation::Running)
        return;
    m_lyricFade.setCurrentTime(m_lyricFade.duration());
}

void ClosedView::showLyric(bool shown) {
    m_lyric->line().setClock(m_inputs.clock());
    if (shown == m_lyricShown)
        return;
    m_lyricShown = shown;
    if (!isVisible()) {
        m_lyricFade.stop();
        m_lyricOpacity->setEnabled(false);
        m_lyric->setVisible(shown);
        return;
    }
    const double from =
        m_lyricFade.state() == QAbstractAnimation::Running ? m_lyricOpacity->opacity() : (shown ? 0.0 : 1.0);
    m_lyricFade.stop();
    m_lyricOpacity->setOpacity(from);
    m_lyricOpacity->setEnabled(true);
    m_lyric->show();
    m_lyricFade.setStartValue(from);
    m_lyricFade.setEndValue(shown ? 1.0 : 0.0);
    m_lyricFade.start();
}

void ClosedView::place() {
    const QPointF leftCentre = leftSlotRect().center();
    const QPointF rightCentre = rightSlotRect().center();
    const QSize art = m_art->sizeHint();
    m_art->move(qRound(leftCentre.x() - art.width() / 2.0), qRound(leftCentre.y() - art.height() / 2.0));
    const QSize bars = m_bars->sizeHint();
    m_bars->setGeometry(qRound(rightCentre.x() - bars.width() / 2.0),
                        qRound(rightCentre.y() - bars.height() / 2.0), bars.width(), bars.height());
    m_bar->setGeometry(qRound(rightCentre.x() - miniBarWidth / 2),
                       qRound(rightCentre.y() - miniBarHeight / 2), qRound(miniBarWidth),
                       qRound(miniBarHeight));
    const int top = qRound(m_inputs.state().notchSize().height());
    m_lyric->setGeometry(0, top, width(), qRound(LyricRow::rowHeight));
}

void ClosedView::updateTicking() {
    const bool counting = isVisible() && slotsHaveRoom() && rightSlot(facts()).countdown != Countdown::none;
    if (counting == m_countdownTick.isActive())
        return;
    if (counting)
        m_countdownTick.start();
    else
        m_countdownTick.stop();
}

void ClosedView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    sync();
}

void ClosedView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    updateTicking();
}

void ClosedView::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    updateTicking();
}

QString ClosedView::countdownText(Countdown source) const {
    const Instant now = m_inputs.now();
    switch (source) {
    case Countdown::timer:
        return TimerModel::clock(m_inputs.models().timer.remaining(now));
    case Countdown::keys:
        return TimerModel::clock(m_inputs.keysRemaining(now));
    case Countdown::none:
        break;
    }
    return {};
}

void ClosedView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    const ClosedFacts now = facts();
    if (slotsHaveRoom()) {
        paintSlot(painter, leftSlotRect(), leftSlot(now));
        paintSlot(painter, rightSlotRect(), rightSlot(now));
    }
    paintRow(painter, rowBelow(now));
}

void ClosedView::paintSlot(QPainter& painter, const QRectF& rect, const Slot& slot) const {
    switch (slot.kind) {
    case SlotKind::symbol:
        Symbols::draw(painter, rect, slot.symbol, symbolSize, slot.color);
        return;
    case SlotKind::label:
        paintLabel(painter, rect,
                   slot.countdown == Countdown::none ? slot.text : countdownText(slot.countdown), slot.color);
        return;
    case SlotKind::empty:
    case SlotKind::art:
    case SlotKind::miniBar:
    case SlotKind::eqBars:
        // Drawn by their own child views.
        return;
    }
}

void ClosedView::paintLabel(QPainter& painter, const QRectF& rect, const QString& text,
                            const QColor& color) const {
    const QFont font = Fonts::ui(labelSize, QFont::DemiBold);
    const QFontMetricsF metrics(font);
    const double natural = Fonts::tabularWidth(font, text);
    const double scale = natural > rect.width() ? std::max(labelMinimumScale, rect.width() / natural) : 1.0;
    painter.save();
    painter.setPen(color);
    painter.translate(rect.center());
    painter.scale(scale, scale);
    // Centre the text's ink between ascent and descent on the slot's middle.
    const double baseline = (metrics.ascent() - metrics.descent()) / 2;
    const QRectF clip(-rect.width() / (2 * scale), -rect.height() / (2 * scale), rect.width() / scale,
                      rect.height() / scale);
    painter.setClipRect(clip, Qt::IntersectClip);
    Fonts::drawTabular(painter, QPointF(-natural / 2, baseline), font, text);
    painter.restore();
}

namespace {

QFont rowFont(const RowText& text) {
    return Fonts::ui(rowTextSize, text.semibold ? QFont::DemiBold : QFont::Normal);
}

// Below this the second text would be little more than an ellipsis.
constexpr double shortestSecond = 24;

} // namespace

double ClosedView::FittedRow::width() const {
    return firstWidth + (second.isEmpty() ? 0 : rowSpacing + secondWidth);
}

ClosedView::FittedRow ClosedView::fitRow(const Row& row, double available) {
    FittedRow fitted;
    const QFontMetricsF firstMetrics(rowFont(row.first));
    fitted.first = row.first.text;
    fitted.firstWidth = firstMetrics.horizontalAdvance(fitted.first);
    if (!row.second) {
        if (fitted.firstWidth > available) {
            fitted.first = firstMetrics.elidedText(fitted.first, Qt::ElideRight, available);
            fitted.firstWidth = firstMetrics.horizontalAdvance(fitted.first);
        }
        return fitted;
    }
    const QFontMetricsF secondMetrics(rowFont(*row.second));
    fitted.second = row.second->text;
    fitted.secondWidth = secondMetrics.horizontalAdvance(fitted.second);
    if (fitted.width() <= available)
        return fitted;
    const double forSecond = available - fitted.firstWidth - rowSpacing;
    if (forSecond >= shortestSecond) {
        const Qt::TextElideMode mode = row.second->elideMiddle ? Qt::ElideMiddle : Qt::ElideRight;
        fitted.second = secondMetrics.elidedText(fitted.second, mode, forSecond);
        fitted.secondWidth = secondMetrics.horizontalAdvance(fitted.second);
        return fitted;
    }
    fitted.second.clear();
    fitted.secondWidth = 0;
    fitted.first = firstMetrics.elidedText(fitted.first, Qt::ElideRight, available);
    fitted.firstWidth = firstMetrics.horizontalAdvance(fitted.first);
    return fitted;
}

void ClosedView::paintRow(QPainter& painter, const Row& row) const {
    if (row.kind != RowKind::peek)
        return;
    const QRectF area = rowRect();
    const FittedRow fitted = fitRow(row, area.width());
    const QFont firstFont = rowFont(row.first);
    const QFontMetricsF metrics(firstFont);
    double x = area.left() + (area.width() - fitted.width()) / 2;
    const double baseline = area.center().y() + (metrics.ascent() - metrics.descent()) / 2;
    painter.setFont(firstFont);
    painter.setPen(row.first.color);
    painter.drawText(QPointF(x, baseline), fitted.first);
    if (fitted.second.isEmpty())
        return;
    x += fitted.firstWidth + rowSpacing;
    painter.setFont(rowFont(*row.second));
    painter.setPen(row.second->color);
    painter.drawText(QPointF(x, baseline), fitted.second);
}
