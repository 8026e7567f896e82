// SPDX-License-Identifier: GPL-3.0-or-later
#include "StatsTab.h"

#include "core/Models.h"
#include "core/monitors/BatteryMonitor.h"
#include "core/monitors/SystemStats.h"
#include "core/state/NotchState.h"
#include "core/state/Theme.h"
#include "ui/open/OpenCard.h"
#include "ui/stats/Sparkline.h"
#include "ui/widgets/Fonts.h"
#include "ui/widgets/MiniBar.h"
#include "ui/widgets/Symbols.h"

#include <cmath>

#include <QFontMetricsF>
#include <QPainter>

namespace {

// Gap between neighbouring tiles, and the spacing tileRects uses when it shares the width among
// them.
constexpr double tileSpacing = 8;
// Inset from a tile's rounded edge to its content; a tile narrower or shorter than twice this
// draws only its background.
constexpr double padding = 10;
constexpr double stackSpacing = 4;
// Height kept free at the foot of each tile for the sparkline, the bar or the line of text.
constexpr double bottomSlot = 22;
constexpr double barHeight = 5;
constexpr double cornerRadius = 14;

// Turns a 0 to 1 share into a whole percent, so 0.423 reads "42%".
QString percentText(double fraction) {
    return QString::asprintf("%.0f%%", fraction * 100);
}

// The largest size down to `smallest` of the design size at which the text
// fits; at the smallest size it is cut with an ellipsis.
struct Fitted {
    QFont font;
    QString text;
};

// Tries the design size, then 95%, 90% and so on, never going below `smallest` times the design
// size. For example, with size 20 and smallest 0.6 the font goes 20, 19, 18 and so on down to 12.
// The first size whose width fits is returned. When even the smallest size is too wide, that size
// is kept and the text is cut. The tabular flag measures the text as Fonts::drawTabular will draw
// it, so the check matches what is painted.
Fitted fit(const QString& text, double size, QFont::Weight weight, double smallest, double width,
           bool tabular) {
    for (double scale = 1.0;; scale -= 0.05) {
        const QFont font = Fonts::ui(size * std::max(scale, smallest), weight);
        const double needed =
            tabular ? Fonts::tabularWidth(font, text) : QFontMetricsF(font).horizontalAdvance(text);
        if (needed <= width)
            return {font, text};
        // With smallest 1.0 this is reached on the first pass, so the text keeps its design size
        // and is only elided.
        if (scale <= smallest)
            return {font, QFontMetricsF(font).elidedText(text, Qt::ElideRight, width)};
    }
}

} // namespace

// Builds the tiles in a fixed order, which paintEvent pairs one by one with tileRects. Memory,
// storage and battery keep the default bottom, the bar. The battery tile is left out entirely
// without a battery, giving four tiles instead of five.
std::vector<StatsTile> statsTiles(const StatsFacts& facts) {
    std::vector<StatsTile> tiles;
    StatsTile processor;
    processor.symbol = QStringLiteral("cpu");
    processor.title = QStringLiteral("Processor");
    processor.value = percentText(facts.cpu);
    processor.detail = QStringLiteral("in use");
    processor.bottom = StatsTile::Bottom::sparkline;
    processor.color = facts.accent;
    tiles.push_back(processor);

    StatsTile memory;
    memory.symbol = QStringLiteral("memorychip");
    memory.title = QStringLiteral("Memory");
    memory.value = percentText(facts.memory);
    memory.detail = QString::asprintf("%.1f of %.0f GB", facts.memoryUsedGB, facts.memoryTotalGB);
    memory.fraction = facts.memory;
    memory.color = facts.accent;
    tiles.push_back(memory);

    StatsTile storage;
    storage.symbol = QStringLiteral("internaldrive");
    storage.title = QStringLiteral("Storage");
    storage.value = QString::asprintf("%.0f GB", facts.diskFreeGB);
    // Used share of the disk. For example, 100 GB free of 400 gives 0.75. An unknown total of 0
    // leaves the bar empty rather than dividing by zero.
    storage.fraction = facts.diskTotalGB > 0 ? 1 - facts.diskFreeGB / facts.diskTotalGB : 0;
    // The bar fills with what is used while the figure counts what is free: the
    // detail says both, so neither is read as the other.
    storage.detail = facts.diskTotalGB > 0
                         ? QStringLiteral("free, %1% used").arg(std::lround(storage.fraction * 100))
                         : QStringLiteral("free");
    storage.color = facts.accent;
    tiles.push_back(storage);

    StatsTile network;
    network.symbol = QStringLiteral("wifi");
    network.title = QStringLiteral("Network");
    network.value = SystemStats::speed(facts.down);
    network.detail = QStringLiteral("down");
    network.bottom = StatsTile::Bottom::text;
    network.bottomText = QStringLiteral("↑ ") + SystemStats::speed(facts.up);
    // Here the colour only tints the upload text at the bottom; the header symbol always uses the
    // accent.
    network.color = Theme::dim();
    tiles.push_back(network);

    if (!facts.hasBattery)
        return tiles;
    StatsTile battery;
    battery.symbol = facts.pluggedIn ? QStringLiteral("bolt.fill") : QStringLiteral("battery.75percent");
    battery.title = QStringLiteral("Battery");
    battery.value = QString::number(facts.percent) + QLatin1Char('%');
    if (facts.pluggedIn)
        battery.detail = facts.charging ? QStringLiteral("charging") : QStringLiteral("plugged in");
    else
        battery.detail = QStringLiteral("on battery");
    battery.fraction = facts.percent / 100.0;
    // Turns red at 20% or below, and only while unplugged; for example, 15% on the charger keeps
    // the accent.
    battery.color = facts.percent > 20 || facts.pluggedIn ? facts.accent : Theme::red();
    tiles.push_back(battery);
    return tiles;
}

// Every change in the figures or the battery state repaints the whole tab. The tiles are rebuilt
// from fresh facts on each paint, so no tile state is cached between paints.
StatsTab::StatsTab(SystemStats& stats, BatteryMonitor& battery, const NotchState& state, QWidget* parent)
    : QWidget(parent), m_stats(stats), m_battery(battery) {
    connect(&m_stats, &SystemStats::changed, this, qOverload<>(&QWidget::update));
    connect(&m_battery, &BatteryMonitor::percentChanged, this, qOverload<>(&QWidget::update));
    connect(&m_battery, &BatteryMonitor::chargingChanged, this, qOverload<>(&QWidget::update));
    connect(&m_battery, &BatteryMonitor::pluggedInChanged, this, qOverload<>(&QWidget::update));
    connect(&m_battery, &BatteryMonitor::hasBatteryChanged, this, qOverload<>(&QWidget::update));
    // The accent follows the user's choice while the view lives.
    setAccent(state.accent());
    connect(&state, &NotchState::accentNameChanged, this, [this, &state] { setAccent(state.accent()); });
}

void StatsTab::setAccent(const QColor& accent) {
    m_accent = accent;
    update();
}

// Takes a snapshot of every figure the tiles need, so statsTiles works from plain values and not
// from the monitors.
StatsFacts StatsTab::facts() const {
    StatsFacts facts;
    facts.cpu = m_stats.cpu();
    facts.memory = m_stats.memory();
    facts.memoryUsedGB = m_stats.memoryUsedGB();
    facts.memoryTotalGB = m_stats.memoryTotalGB();
    facts.diskFreeGB = m_stats.diskFreeGB();
    facts.diskTotalGB = m_stats.diskTotalGB();
    facts.down = m_stats.down();
    facts.up = m_stats.up();
    facts.hasBattery = m_battery.hasBattery();
    facts.percent = m_battery.percent();
    facts.charging = m_battery.charging();
    facts.pluggedIn = m_battery.pluggedIn();
    facts.accent = m_accent;
    return facts;
}

std::vector<QRectF> StatsTab::tileRects() const {
    // The count is read again here, so it can briefly differ from what statsTiles sees; paintEvent
    // only draws as many tiles as both provide.
    const std::size_t count = m_battery.hasBattery() ? 5 : 4;
    // For example, 600 wide with five tiles gives (600 - 4 × 8) / 5 = 113.6 each, starting at 0,
    // 121.6, 243.2 and so on. The width is floored at 0 for very narrow widgets.
    const double tileWidth = std::max(0.0, (width() - tileSpacing * double(count - 1)) / double(count));
    std::vector<QRectF> rects;
    for (std::size_t i = 0; i < count; ++i)
        rects.emplace_back(double(i) * (tileWidth + tileSpacing), 0, tileWidth, height());
    return rects;
}

void StatsTab::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Sampling runs only while the tab is shown; hideEvent stops it again.
    m_stats.start();
}

void StatsTab::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    m_stats.stop();
}

void StatsTab::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const std::vector<StatsTile> tiles = statsTiles(facts());
    const std::vector<QRectF> rects = tileRects();
    for (std::size_t i = 0; i < tiles.size() && i < rects.size(); ++i)
        paintTile(painter, rects[i], tiles[i]);
}

// Draws the background and the header first. The rest is then stacked upward from the bottom edge:
// the slot, the detail above it, and the large value above that. Stacking this way keeps the lower
// lines aligned however tall the tile is.
void StatsTab::paintTile(QPainter& painter, const QRectF& rect, const StatsTile& tile) const {
    painter.setPen(Qt::NoPen);
    painter.setBrush(Theme::white(0.06f));
    painter.drawRoundedRect(rect, cornerRadius, cornerRadius);

    const QRectF inner = rect.adjusted(padding, padding, -padding, -padding);
    if (inner.width() <= 0 || inner.height() <= 0)
        return;

    // Header: the symbol in the accent colour, then the title in capitals.
    const QFont titleFont = Fonts::ui(9, QFont::Bold);
    const QFontMetricsF titleMetrics(titleFont);
    // At least 12 high, so the symbol always gets a 12 × 12 box even if the title font is shorter.
    const double headerHeight = std::max(titleMetrics.height(), 12.0);
    const double symbolWidth = 12;
    Symbols::draw(painter, QRectF(inner.left(), inner.top(), symbolWidth, headerHeight), tile.symbol, 10,
                  m_accent);
    const double titleLeft = inner.left() + symbolWidth + 5;
    painter.setFont(titleFont);
    painter.setPen(Theme::dim());
    painter.drawText(
        QRectF(titleLeft, inner.top(), inner.right() - titleLeft, headerHeight),
        Qt::AlignLeft | Qt::AlignVCenter,
        titleMetrics.elidedText(tile.title.toUpper(), Qt::ElideRight, inner.right() - titleLeft));

    // From the bottom up: the bottom slot, the detail, the value.
    const QRectF slot(inner.left(), inner.bottom() - bottomSlot, inner.width(), bottomSlot);
    switch (tile.bottom) {
    case StatsTile::Bottom::sparkline:
        // The sparkline draws the processor's recent history directly from the monitor, not from
        // the tile.
        Sparkline::paint(painter, slot, m_stats.cpuHistory(), tile.color);
        break;
    case StatsTile::Bottom::bar:
        // The bar is drawn flush with the bottom of the slot, 5 high, with the slot's upper part
        // left empty.
        MiniBar::paint(painter, QRectF(slot.left(), slot.bottom() - barHeight, slot.width(), barHeight),
                       tile.fraction, tile.color);
        break;
    case StatsTile::Bottom::text: {
        // This line keeps its size of 10 and is elided if too long, because smallest is 1.0.
        const Fitted text = fit(tile.bottomText, 10, QFont::Medium, 1.0, slot.width(), true);
        const QFontMetricsF metrics(text.font);
        painter.setPen(tile.color);
        // The baseline is raised by the descent, so the lowest glyphs touch the slot's bottom
        // edge.
        Fonts::drawTabular(painter, QPointF(slot.left(), slot.bottom() - metrics.descent()), text.font,
                           text.text);
        break;
    }
    }

    // The detail may shrink to 80% of size 10 before it is cut.
    const Fitted detail = fit(tile.detail, 10, QFont::Medium, 0.8, inner.width(), false);
    const QFontMetricsF detailMetrics(detail.font);
    // The detail sits 4 above the slot, and the value a further detail height plus 4 above that.
    // Each baseline is placed a descent above its bottom line.
    const double detailBottom = slot.top() - stackSpacing;
    painter.setFont(detail.font);
    painter.setPen(Theme::dim());
    painter.drawText(QPointF(inner.left(), detailBottom - detailMetrics.descent()), detail.text);

    // The big figure starts at 20 and may shrink to 12 to fit the tile's inner width.
    const Fitted value = fit(tile.value, 20, QFont::Bold, 0.6, inner.width(), true);
    const QFontMetricsF valueMetrics(value.font);
    const double valueBottom = detailBottom - detailMetrics.height() - stackSpacing;
    painter.setPen(Qt::white);
    Fonts::drawTabular(painter, QPointF(inner.left(), valueBottom - valueMetrics.descent()), value.font,
                       value.text);
}

QWidget* makeStatsTab(const CardParts& parts) {
    return new StatsTab(parts.models.stats, parts.models.battery, parts.models.state);
}
