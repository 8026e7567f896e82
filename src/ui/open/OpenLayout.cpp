// SPDX-License-Identifier: GPL-3.0-or-later
#include "OpenLayout.h"

#include "core/state/Theme.h"

#include <algorithm>

namespace OpenLayout {

TabButtonColors tabButtonColors(bool selected, const QColor& accent) {
    if (selected)
        return {Qt::black, accent};
    return {Theme::dim(), Theme::faint()};
}

double headerHeight(QSizeF notchSize) {
    // A notch 24 high gives a 30-high header; one 37 high gives 37.
    return std::max(30.0, notchSize.height());
}

QRectF contentRect(QSizeF notchSize) {
    // With a 32-high notch the content starts at 40 and the rect is 600 wide and 170 high; max
    // keeps the height from going negative.
    const double top = headerHeight(notchSize) + contentTop;
    return {contentSide, top, cardSize.width() - 2 * contentSide,
            std::max(0.0, cardSize.height() - top - contentBottom)};
}

std::vector<Tab> leftTabs() {
    std::vector<Tab> tabs;
    for (Tab tab : allTabs) {
        // Every tab but settings, in the order of allTabs.
        if (tab != Tab::settings)
            tabs.push_back(tab);
    }
    return tabs;
}

Header header(QSizeF notchSize, const std::vector<double>& indicatorWidths) {
    Header result;
    const double height = headerHeight(notchSize);
    const double buttonTop = (height - tabButtonSize.height()) / 2;
    double x = headerPadding;
    // Buttons run left to right from the padding, 3 apart; with three left tabs gapLeft ends at 18
    // + 3×26 + 2×3 = 102.
    for (std::size_t i = 0; i < leftTabs().size(); ++i) {
        if (i > 0)
            x += tabButtonSpacing;
        result.leftButtons.emplace_back(QPointF(x, buttonTop), tabButtonSize);
        x += tabButtonSize.width();
    }
    result.gapLeft = x;

    double right = cardSize.width() - headerPadding;
    result.settingsButton = QRectF(QPointF(right - tabButtonSize.width(), buttonTop), tabButtonSize);
    right = result.settingsButton.left();
    result.indicators.resize(indicatorWidths.size());
    // Indicators are laid right to left from the settings button at 596, each preceded by a gap of
    // 10, so the last one given sits nearest settings; one 50 wide spans 536 to 586 and gapRight
    // becomes 536.
    for (std::size_t i = indicatorWidths.size(); i-- > 0;) {
        right -= indicatorSpacing;
        const double width = indicatorWidths[i];
        result.indicators[i] = QRectF(right - width, 0, width, height);
        right -= width;
    }
    result.gapRight = right;
    return result;
}

bool showsTimerIndicator(bool isRunning, bool hasPausedLeft, Tab selected) {
    return (isRunning || hasPausedLeft) && selected != Tab::timer;
}

QColor timerIndicatorColor(bool paused, const QColor& accent) {
    return paused ? Theme::dim() : accent;
}

BatteryIndicator batteryIndicator(const BatteryReading& battery) {
    if (!battery.hasBattery)
        return {};
    BatteryIndicator indicator;
    indicator.shown = true;
    indicator.symbol = battery.pluggedIn ? QStringLiteral("bolt.fill") : QStringLiteral("battery.75percent");
    indicator.text = QString::number(battery.percent) + QLatin1Char('%');
    // Being plugged in wins over a low charge; unplugged, 20 % shows red and 21 % shows dim.
    if (battery.pluggedIn)
        indicator.color = Theme::green();
    else if (battery.percent <= 20)
        indicator.color = Theme::red();
    else
        indicator.color = Theme::dim();
    return indicator;
}

} // namespace OpenLayout
