// SPDX-License-Identifier: GPL-3.0-or-later
#include "OpenView.h"

#include "core/state/NotchState.h"
#include "core/timer/TimerModel.h"
#include "platform/Clock.h"
#include "ui/widgets/Fonts.h"
#include "ui/widgets/Symbols.h"

#include <cmath>

#include <QFontMetricsF>
#include <QPainter>

namespace {

// Space between the symbol's box and its label, used both when painting and when measuring so the
// two agree.
constexpr double indicatorGap = 4;
constexpr int timerRedrawMilliseconds = 500;

QFont indicatorFont() {
    return Fonts::ui(11, QFont::DemiBold);
}

// A symbol followed by a label, centred on the widget's height.
void paintSymbolAndText(QPainter& painter, const QRectF& area, const QString& symbol, double symbolSize,
                        const QString& text, const QColor& color) {
    const QFont font = indicatorFont();
    const QFontMetricsF metrics(font);
    const double symbolWidth = symbolSize * Symbols::sizeScale;
    Symbols::draw(painter, QRectF(area.left(), area.top(), symbolWidth, area.height()), symbol, symbolSize,
                  color);
    painter.setPen(color);
    // Lowering the baseline by half of ascent minus descent centres the text's ink on the area's
    // middle; ascent 11 and descent 3 put the baseline 4 below the centre.
    const double baseline = area.center().y() + (metrics.ascent() - metrics.descent()) / 2;
    Fonts::drawTabular(painter, QPointF(area.left() + symbolWidth + indicatorGap, baseline), font, text);
}

int symbolAndTextWidth(double symbolSize, const QString& text) {
    // Mirrors the layout in paintSymbolAndText, rounded up so the label is not clipped.
    return int(std::ceil(symbolSize * Symbols::sizeScale + indicatorGap +
                         Fonts::tabularWidth(indicatorFont(), text)));
}

} // namespace

TabButton::TabButton(Tab tab, QWidget* parent) : QAbstractButton(parent), m_tab(tab) {
    // Fixed to the layout's button size so the rectangles OpenLayout::header computes fit exactly.
    setFixedSize(OpenLayout::tabButtonSize.toSize());
    setFocusPolicy(Qt::NoFocus);
    setCursor(Qt::PointingHandCursor);
    setToolTip(tabHelp(tab));
    setAccessibleName(tabHelp(tab));
}

QSize TabButton::sizeHint() const {
    return OpenLayout::tabButtonSize.toSize();
}

void TabButton::setLook(bool selected, const QColor& accent) {
    // sync calls this on every button for each state change, so an unchanged look skips the
    // repaint.
    if (selected == m_selected && accent == m_accent)
        return;
    m_selected = selected;
    m_accent = accent;
    update();
}

void TabButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const OpenLayout::TabButtonColors colors = OpenLayout::tabButtonColors(m_selected, m_accent);
    const QRectF area = rect();
    painter.setPen(Qt::NoPen);
    painter.setBrush(colors.capsule);
    // A radius of half the height rounds the ends fully, for example 10 on a 20-high button.
    painter.drawRoundedRect(area, area.height() / 2, area.height() / 2);
    Symbols::draw(painter, area, tabSymbol(m_tab), 11, colors.symbol);
}

TimerIndicator::TimerIndicator(TimerModel& timer, const Clock& clock, QWidget* parent)
    : QWidget(parent), m_timer(timer), m_clock(clock) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    m_redraw.setInterval(timerRedrawMilliseconds);
    connect(&m_redraw, &QTimer::timeout, this, qOverload<>(&QWidget::update));
    // The model's change signal repaints at once, so a pause or reset shows without waiting for
    // the next tick.
    connect(&timer, &TimerModel::changed, this, qOverload<>(&QWidget::update));
}

void TimerIndicator::setAccent(const QColor& accent) {
    m_accent = accent;
    update();
}

QString TimerIndicator::text() const {
    return TimerModel::clock(m_timer.remaining(m_clock.now()));
}

QColor TimerIndicator::color() const {
    // A paused countdown is one that is not running but still holds time left; it draws dim
    // instead of in the accent.
    const bool paused = !m_timer.isRunning() && m_timer.pausedLeft().has_value();
    return OpenLayout::timerIndicatorColor(paused, m_accent);
}

QSize TimerIndicator::sizeHint() const {
    // Wide enough for an hour-long countdown, so the header does not shift as it counts.
    const QString widest =
        m_timer.remaining(m_clock.now()) >= 3600 ? QStringLiteral("0:00:00") : QStringLiteral("00:00");
    // Once 3600 seconds or more remain the hint grows to the longer form, and OpenView places the
    // indicators by their hints.
    return {symbolAndTextWidth(10, widest), 20};
}

void TimerIndicator::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    paintSymbolAndText(painter, rect(), QStringLiteral("timer"), 10, text(), color());
}

void TimerIndicator::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // The redraw tick runs only while shown; OpenView hides the indicator on the timer tab and
    // whenever no countdown exists.
    m_redraw.start();
}

void TimerIndicator::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    m_redraw.stop();
}

BatteryIndicatorView::BatteryIndicatorView(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void BatteryIndicatorView::setIndicator(const OpenLayout::BatteryIndicator& indicator) {
    m_indicator = indicator;
    // The label's length changes the width (9% against 100%), so the size hint is announced as
    // changed.
    updateGeometry();
    update();
}

QSize BatteryIndicatorView::sizeHint() const {
    return {symbolAndTextWidth(11, m_indicator.text), 20};
}

void BatteryIndicatorView::paintEvent(QPaintEvent*) {
    if (!m_indicator.shown)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    paintSymbolAndText(painter, rect(), m_indicator.symbol, 11, m_indicator.text, m_indicator.color);
}

OpenView::OpenView(NotchState& state, TimerModel& timer, const Clock& clock, QWidget* parent)
    : QWidget(parent), m_state(state), m_timer(timer),
      m_timerIndicator(new TimerIndicator(timer, clock, this)),
      m_batteryIndicator(new BatteryIndicatorView(this)) {
    setFixedSize(OpenLayout::cardSize.toSize());
    for (Tab tab : allTabs) {
        auto* button = new TabButton(tab, this);
        // A click only sets the state's tab; the buttons' looks and the shown content follow
        // through tabChanged and sync.
        connect(button, &QAbstractButton::clicked, this, [this, tab] { m_state.setTab(tab); });
        // Slots are indexed by the tab's enum value; sync and place dereference every slot, so
        // each one is filled here.
        m_buttons[index(tab)] = button;
    }
    m_batteryIndicator->hide();
    // Tab, accent, notch size and timer each change colours, visibility or the header's height, so
    // all of them go through sync.
    connect(&state, &NotchState::tabChanged, this, &OpenView::sync);
    connect(&state, &NotchState::accentNameChanged, this, &OpenView::sync);
    connect(&state, &NotchState::notchSizeChanged, this, &OpenView::sync);
    connect(&timer, &TimerModel::changed, this, &OpenView::sync);
    sync();
}

void OpenView::setTabContent(Tab tab, QWidget* content) {
    QWidget*& slot = m_contents[index(tab)];
    // Handing in the current view again returns here, or the delete below would destroy the view
    // being kept.
    if (content == slot)
        return;
    delete slot;
    slot = content;
    if (content) {
        content->setParent(this);
        // Sized and shown for the current tab right away, since sync and place may not run again
        // until the state changes.
        content->setGeometry(contentArea());
        content->setVisible(m_state.tab() == tab);
    }
}

void OpenView::setBattery(const OpenLayout::BatteryReading& battery) {
    if (battery == m_battery)
        return;
    m_battery = battery;
    sync();
}

QRect OpenView::contentArea() const {
    return OpenLayout::contentRect(m_state.notchSize()).toAlignedRect();
}

void OpenView::sync() {
    const Tab selected = m_state.tab();
    const QColor accent = m_state.accent();
    for (TabButton* button : m_buttons)
        button->setLook(button->tab() == selected, accent);
    for (Tab tab : allTabs) {
        if (QWidget* content = m_contents[index(tab)])
            content->setVisible(tab == selected);
    }
    m_timerIndicator->setAccent(accent);
    // Visibility is settled before place, which lays out only the visible indicators.
    m_timerIndicator->setVisible(
        OpenLayout::showsTimerIndicator(m_timer.isRunning(), m_timer.pausedLeft().has_value(), selected));
    const OpenLayout::BatteryIndicator battery = OpenLayout::batteryIndicator(m_battery);
    m_batteryIndicator->setIndicator(battery);
    m_batteryIndicator->setVisible(battery.shown);
    place();
}

void OpenView::place() {
    std::vector<QWidget*> indicators;
    std::vector<double> widths;
    for (QWidget* indicator :
         {static_cast<QWidget*>(m_timerIndicator), static_cast<QWidget*>(m_batteryIndicator)}) {
        // isVisibleTo judges visibility relative to the card, so the layout is right even before
        // the card itself is shown.
        if (indicator->isVisibleTo(this)) {
            indicators.push_back(indicator);
            // Widths follow the order of the indicators list, so header.indicators[i] belongs to
            // indicators[i] and the timer sits left of the battery.
            widths.push_back(indicator->sizeHint().width());
        }
    }
    const OpenLayout::Header header = OpenLayout::header(m_state.notchSize(), widths);
    const std::vector<Tab> left = OpenLayout::leftTabs();
    for (std::size_t i = 0; i < left.size(); ++i)
        m_buttons[index(left[i])]->setGeometry(header.leftButtons[i].toRect());
    m_buttons[index(Tab::settings)]->setGeometry(header.settingsButton.toRect());
    for (std::size_t i = 0; i < indicators.size(); ++i)
        indicators[i]->setGeometry(header.indicators[i].toAlignedRect());
    const QRect area = contentArea();
    // The content area moves with the header's height, so every view is resized here too.
    for (QWidget* content : m_contents) {
        if (content)
            content->setGeometry(area);
    }
}

void OpenView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    place();
}
