// SPDX-License-Identifier: GPL-3.0-or-later
#include "HomeView.h"

#include "core/Models.h"
#include "core/state/Theme.h"
#include "ui/calendar/CalendarCard.h"
#include "ui/music/MusicCard.h"
#include "ui/open/OpenCard.h"

#include <QPainter>

// Reparenting makes the view own the music card; place runs at once so the card has a geometry
// before any resize.
HomeView::HomeView(QWidget* musicCard, QWidget* parent) : QWidget(parent), m_music(musicCard) {
    m_music->setParent(this);
    place();
}

void HomeView::setCalendarCard(QWidget* card) {
    // Handing in the current card again returns here, or the delete below would destroy the card
    // being kept.
    if (card == m_calendar)
        return;
    delete m_calendar;
    m_calendar = card;
    if (card) {
        card->setParent(this);
        card->show();
    }
    place();
}

QRect HomeView::calendarRect() const {
    return {width() - calendarWidth, 0, calendarWidth, height()};
}

QRect HomeView::hairlineRect() const {
    // At 640 wide the calendar starts at 464 and the hairline sits at x 447, inset 4 at top and
    // bottom; max keeps a short view's height from going negative.
    return {calendarRect().left() - spacing - 1, hairlineInset, 1, std::max(0, height() - 2 * hairlineInset)};
}

QRect HomeView::musicRect() const {
    // At 640 wide the music card is 431 wide, ending one spacing short of the hairline.
    return {0, 0, std::max(0, hairlineRect().left() - spacing), height()};
}

void HomeView::place() {
    m_music->setGeometry(musicRect());
    if (m_calendar)
        m_calendar->setGeometry(calendarRect());
}

void HomeView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    place();
}

void HomeView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(hairlineRect(), Theme::faint());
}

QWidget* makeHomeTab(const CardParts& parts) {
    Models& models = parts.models;
    auto* home = new HomeView(new MusicCard(models.music, models.lyrics, models.state, parts.clock));
    home->setCalendarCard(new CalendarCard(models.calendar, models.state, parts.clock));
    return home;
}
