// SPDX-License-Identifier: GPL-3.0-or-later
#include "CalendarCard.h"

#include "core/calendar/CalendarModel.h"
#include "core/state/NotchState.h"
#include "core/state/Theme.h"
#include "ui/calendar/CalendarCardViews.h"
#include "ui/widgets/Fonts.h"
#include "ui/widgets/PillStyle.h"

#include <algorithm>

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

namespace {

// Gaps in pixels: stackSpacing separates the header from the body and the invitation text from the
// button below it.
constexpr double stackSpacing = 8;
constexpr double headerSpacing = 8;
constexpr double rowSpacing = 5;
constexpr double rowInnerSpacing = 6;
// The coloured bar at the start of each event row, 3 wide and 24 high; its corner radius of half
// the width rounds both ends.
constexpr QSizeF capsuleSize{3, 24};

// clock.now() is read as seconds since the epoch; multiplying by 1000 keeps milliseconds, and the
// cast drops anything finer.
QDateTime localNow(const Clock& clock) {
    return QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(clock.now() * 1000));
}

} // namespace

CalendarCard::CalendarCard(CalendarModel& calendar, const NotchState& state, const Clock& clock,
                           QWidget* parent)
    : QWidget(parent), m_calendar(calendar), m_clock(clock),
      m_button(new PillButton(CalendarCardViews::accessButton, true, this)) {
    // Single-shot and re-armed by tick each time, so every wait is worked out afresh to the next
    // minute boundary instead of drifting on a fixed interval.
    m_minute.setSingleShot(true);
    m_minute.setTimerType(Qt::PreciseTimer);
    connect(&m_minute, &QTimer::timeout, this, &CalendarCard::tick);
    // The click goes straight to the model; the card learns the outcome through authorizedChanged,
    // which runs sync.
    connect(m_button, &QAbstractButton::clicked, &m_calendar, &CalendarModel::requestAccess);
    connect(&m_calendar, &CalendarModel::authorizedChanged, this, &CalendarCard::sync);
    connect(&m_calendar, &CalendarModel::eventsChanged, this, &CalendarCard::sync);
    // The accent follows the user's choice while the view lives.
    setAccent(state.accent());
    connect(&state, &NotchState::accentNameChanged, this, [this, &state] { setAccent(state.accent()); });
    // Places or hides the button for the model's state at construction, before any signal arrives.
    sync();
}

void CalendarCard::setAccent(const QColor& accent) {
    m_accent = accent;
    m_button->setAccent(accent);
    update();
}

// The header row's height is one line of the 30-point bold day font; paintEvent and sync both use
// it, so the button sits where the painted body begins.
double CalendarCard::headerHeight() const {
    return QFontMetricsF(Fonts::ui(30, QFont::Bold)).height();
}

// Uses the same body() decision as paintEvent, so the button is visible exactly when the
// invitation is painted.
void CalendarCard::sync() {
    const bool invite = CalendarCardViews::body(m_calendar.authorized(), m_calendar.events()) ==
                        CalendarCardViews::Body::invitation;
    m_button->setVisible(invite);
    if (invite) {
        // The invitation may wrap; the button goes under however many lines it takes.
        const QFont body = Fonts::ui(11);
        // Measures at the current width, at least 1 because width() can be 0 before the first
        // layout; the 10000 height only keeps the measurement from being clipped.
        const QRectF text = QFontMetricsF(body).boundingRect(
            QRectF(0, 0, std::max(1, width()), 10000), Qt::TextWordWrap, CalendarCardViews::invitationText);
        const QSize hint = m_button->sizeHint();
        // Example: a 40-pixel header and invitation text wrapped to two 15-pixel lines put the
        // button's top at 40 + 8 + 30 + 8 = 86.
        m_button->setGeometry(0, qRound(headerHeight() + stackSpacing + text.height() + stackSpacing),
                              hint.width(), hint.height());
    }
    update();
}

// Repaints, then waits until the next minute; at 12:00:45.300 the timer is set for 14700 ms.
void CalendarCard::tick() {
    update();
    m_minute.start(CalendarCardViews::untilNextMinute(localNow(m_clock)));
}

void CalendarCard::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    const double width = this->width();

    // Header: day number, weekday over month, and the time at the trailing edge.
    const CalendarCardViews::Header header = CalendarCardViews::header(localNow(m_clock));
    const double rowHeight = headerHeight();
    const QFont dayFont = Fonts::ui(30, QFont::Bold);
    const QFont weekdayFont = Fonts::ui(10, QFont::Bold);
    const QFont monthFont = Fonts::ui(12, QFont::Medium);
    const QFont timeFont = Fonts::ui(11, QFont::DemiBold);
    const double dayWidth = QFontMetricsF(dayFont).horizontalAdvance(header.day);
    painter.setFont(dayFont);
    painter.setPen(Qt::white);
    painter.drawText(QRectF(0, 0, dayWidth, rowHeight), Qt::AlignLeft | Qt::AlignVCenter, header.day);

    const double weekdayHeight = QFontMetricsF(weekdayFont).height();
    const double monthHeight = QFontMetricsF(monthFont).height();
    // Centres the weekday and month lines as one stack in the header row; the top goes negative if
    // the two lines are taller than the row.
    const double stackTop = (rowHeight - weekdayHeight - monthHeight) / 2;
    const double stackLeft = dayWidth + headerSpacing;
    const double timeWidth = QFontMetricsF(timeFont).horizontalAdvance(header.time);
    // The stack gets whatever width the day number and the time leave, never less than 0.
    const double stackWidth = std::max(0.0, width - stackLeft - timeWidth - headerSpacing);
    painter.setFont(weekdayFont);
    painter.setPen(m_accent);
    painter.drawText(QRectF(stackLeft, stackTop, stackWidth, weekdayHeight), Qt::AlignLeft | Qt::AlignVCenter,
                     header.weekday);
    painter.setFont(monthFont);
    painter.setPen(Theme::dim());
    painter.drawText(QRectF(stackLeft, stackTop + weekdayHeight, stackWidth, monthHeight),
                     Qt::AlignLeft | Qt::AlignVCenter, header.month);
    painter.setFont(timeFont);
    // The time uses the dim pen still set from the month line.
    painter.drawText(QRectF(width - timeWidth, 0, timeWidth, rowHeight), Qt::AlignRight | Qt::AlignVCenter,
                     header.time);

    double y = rowHeight + stackSpacing;
    const QFont bodyFont = Fonts::ui(11);
    switch (CalendarCardViews::body(m_calendar.authorized(), m_calendar.events())) {
    case CalendarCardViews::Body::invitation:
        painter.setFont(bodyFont);
        painter.setPen(Theme::dim());
        // Drawn with the same font, width and wrapping that sync measured, so the button lands
        // just under the last line.
        painter.drawText(QRectF(0, y, width, height() - y), Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop,
                         CalendarCardViews::invitationText);
        return;
    case CalendarCardViews::Body::nothingLeft:
        painter.setFont(bodyFont);
        painter.setPen(Theme::dim());
        painter.drawText(QRectF(0, y, width, height() - y), Qt::AlignLeft | Qt::AlignTop,
                         CalendarCardViews::nothingLeftText);
        return;
    case CalendarCardViews::Body::events:
        break;
    }

    const QFont titleFont = Fonts::ui(11, QFont::DemiBold);
    const QFont whenFont = Fonts::ui(10);
    const QFontMetricsF titleMetrics(titleFont);
    const QFontMetricsF whenMetrics(whenFont);
    const double textHeight = titleMetrics.height() + whenMetrics.height();
    // Each row is as tall as the taller of the capsule and the two text lines, and both are
    // centred vertically in it.
    const double lineHeight = std::max(capsuleSize.height(), textHeight);
    const double textLeft = capsuleSize.width() + rowInnerSpacing;
    const double textWidth = std::max(0.0, width - textLeft);
    // rows() returns at most shownEvents entries, so no more than three rows are drawn whatever
    // the height.
    for (const CalendarCardViews::Row& row : CalendarCardViews::rows(m_calendar.events(), m_accent)) {
        const QRectF capsule(0, y + (lineHeight - capsuleSize.height()) / 2, capsuleSize.width(),
                             capsuleSize.height());
        painter.setPen(Qt::NoPen);
        painter.setBrush(row.color);
        painter.drawRoundedRect(capsule, capsule.width() / 2, capsule.width() / 2);

        const double textTop = y + (lineHeight - textHeight) / 2;
        // One line each, cut at the tail like the platform's default truncation.
        painter.setFont(titleFont);
        painter.setPen(Qt::white);
        painter.drawText(QRectF(textLeft, textTop, textWidth, titleMetrics.height()),
                         Qt::AlignLeft | Qt::AlignVCenter,
                         titleMetrics.elidedText(row.title, Qt::ElideRight, textWidth));
        painter.setFont(whenFont);
        painter.setPen(Theme::dim());
        painter.drawText(QRectF(textLeft, textTop + titleMetrics.height(), textWidth, whenMetrics.height()),
                         Qt::AlignLeft | Qt::AlignVCenter,
                         whenMetrics.elidedText(row.when, Qt::ElideRight, textWidth));
        y += lineHeight + rowSpacing;
    }
}

// The invitation's wrapping depends on the width, so the button must be placed again.
void CalendarCard::resizeEvent(QResizeEvent*) {
    sync();
}

void CalendarCard::showEvent(QShowEvent*) {
    // Starting the minute cycle from tick also repaints at once, so a card shown after a pause
    // never shows a stale time.
    tick();
}

void CalendarCard::hideEvent(QHideEvent*) {
    // No repaints while hidden; the next showEvent restarts the cycle.
    m_minute.stop();
}
