// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QWidget>

// The home tab: the music card, a faint hairline and the calendar card at a
// fixed width on the right. The calendar card is handed in by whoever builds
// the card; until then its place stays empty.
class HomeView final : public QWidget {
    Q_OBJECT

public:
    static constexpr int spacing = 16;
    static constexpr int calendarWidth = 176;
    static constexpr int hairlineInset = 4;

    explicit HomeView(QWidget* musicCard, QWidget* parent = nullptr);

    // Takes the view, replacing (and deleting) any earlier one.
    void setCalendarCard(QWidget* card);
    QWidget* musicCard() const { return m_music; }
    QWidget* calendarCard() const { return m_calendar; }

    QRect musicRect() const;
    QRect hairlineRect() const;
    QRect calendarRect() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void place();

    QWidget* m_music;
    QWidget* m_calendar = nullptr;
};
