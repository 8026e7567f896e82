// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <vector>

#include <QColor>
#include <QString>
#include <QWidget>

class BatteryMonitor;
class NotchState;
class SystemStats;

// What one tile of the stats tab shows, decided without pixels.
struct StatsTile {
    enum class Bottom { sparkline, bar, text };

    QString symbol;
    QString title;
    QString value;
    QString detail;
    Bottom bottom = Bottom::bar;
    double fraction = 0; // bar
    QColor color;        // bar and sparkline
    QString bottomText;  // text
};

// The figures the tiles are made from.
struct StatsFacts {
    double cpu = 0;
    double memory = 0;
    double memoryUsedGB = 0;
    double memoryTotalGB = 0;
    double diskFreeGB = 0;
    double diskTotalGB = 0;
    double down = 0;
    double up = 0;
    bool hasBattery = false;
    int percent = 100;
    bool charging = false;
    bool pluggedIn = false;
    QColor accent;
};

// Processor, memory, storage, network and, with a battery, battery tiles, in that order.
std::vector<StatsTile> statsTiles(const StatsFacts& facts);

// The stats tab of the open card: this computer's figures in a row of tiles.
// The statistics are sampled only while the tab is on screen.
class StatsTab final : public QWidget {
    Q_OBJECT

public:
    // The tab button's help text.
    static QString helpText() { return QStringLiteral("This computer"); }

    StatsTab(SystemStats& stats, BatteryMonitor& battery, const NotchState& state, QWidget* parent = nullptr);

    StatsFacts facts() const;
    // The tiles' rectangles for the current width: 8 points apart, sharing the width equally.
    std::vector<QRectF> tileRects() const;

    QSize sizeHint() const override { return {600, 170}; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void setAccent(const QColor& accent);
    void paintTile(QPainter& painter, const QRectF& rect, const StatsTile& tile) const;

    SystemStats& m_stats;
    BatteryMonitor& m_battery;
    QColor m_accent;
};
