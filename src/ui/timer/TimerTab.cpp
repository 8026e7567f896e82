// SPDX-License-Identifier: GPL-3.0-or-later
#include "TimerTab.h"

#include "core/Models.h"
#include "core/state/NotchState.h"
#include "core/state/Theme.h"
#include "core/timer/TimerModel.h"
#include "platform/Clock.h"
#include "ui/open/OpenCard.h"
#include "ui/widgets/CountdownRing.h"
#include "ui/widgets/Fonts.h"
#include "ui/widgets/PillStyle.h"
#include "ui/widgets/TextLabel.h"

#include <algorithm>
#include <cmath>

#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QVBoxLayout>

namespace {

// A quarter-second repaint of the ring while a countdown runs or is paused, enough for a seconds
// display.
constexpr int redrawMilliseconds = 250;
constexpr int customBoxWidth = 62;

QHBoxLayout* row(int spacing) {
    auto* layout = new QHBoxLayout;
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    return layout;
}

} // namespace

// Both forms are built before setAccent runs, because setAccent recolours the headings and every
// button they create. Until then, labels and buttons take the amber accent set in the initialiser.
// The final sync decides which form is visible and whether the redraw timer runs.
TimerTab::TimerTab(TimerModel& timer, const NotchState& state, const Clock& clock, QWidget* parent)
    : QWidget(parent), m_timer(timer), m_clock(clock), m_accent(Theme::amber()) {
    m_idleForm = buildIdleForm();
    m_controlForm = buildControlForm();
    auto* column = new QVBoxLayout;
    column->setContentsMargins(0, 0, 0, 0);
    column->addStretch();
    column->addWidget(m_idleForm);
    column->addWidget(m_controlForm);
    column->addStretch();
    auto* layout = new QHBoxLayout(this);
    // The left margin reserves the ring's width plus the gap. The ring is painted straight onto
    // the widget in paintEvent, not laid out as a child.
    layout->setContentsMargins(ringSize + spacing, 0, 0, 0);
    layout->addLayout(column, 1);

    m_redraw.setInterval(redrawMilliseconds);
    // Only the ring's rectangle is repainted on each tick, not the forms beside it.
    connect(&m_redraw, &QTimer::timeout, this, [this] { update(ringRect().toAlignedRect()); });
    connect(&timer, &TimerModel::changed, this, &TimerTab::sync);
    // The accent follows the user's choice while the view lives.
    setAccent(state.accent());
    connect(&state, &NotchState::accentNameChanged, this, [this, &state] { setAccent(state.accent()); });
    sync();
}

QWidget* TimerTab::buildIdleForm() {
    auto* form = new QWidget(this);
    auto* stack = new QVBoxLayout(form);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(8);
    const QFont headingFont = Fonts::ui(10, QFont::Bold);
    // Each heading is also kept in m_headings, so a later accent change can recolour it.
    const auto heading = [&](const QString& text, int extra) {
        if (extra > 0)
            stack->addSpacing(extra);
        QLabel* result = TextLabel::make(text, headingFont, m_accent);
        m_headings.push_back(result);
        stack->addWidget(result);
    };

    heading(QStringLiteral("QUICK START"), 0);
    QHBoxLayout* presets = row(6);
    for (int minutes : TimerTabViews::presets) {
        auto* button = new PillButton(TimerTabViews::presetTitle(minutes), false);
        // Presets are in minutes and the model counts seconds: the 25 button starts 1500 s.
        connect(button, &QAbstractButton::clicked, this, [this, minutes] { m_timer.start(minutes * 60.0); });
        m_presets.push_back(button);
        presets->addWidget(button);
    }
    presets->addStretch();
    stack->addLayout(presets);

    heading(QStringLiteral("FOCUS"), 2);
    QHBoxLayout* focus = row(8);
    m_startFocus = new PillButton(QStringLiteral("Start focus"), true);
    connect(m_startFocus, &QAbstractButton::clicked, this,
            [this] { m_timer.startFocus(TimerModel::workLength); });
    focus->addWidget(m_startFocus);
    focus->addWidget(
        TextLabel::make(QStringLiteral("25 min work, 5 min break, repeating"), Fonts::ui(11), Theme::dim()));
    focus->addStretch();
    stack->addLayout(focus);

    heading(QStringLiteral("YOUR OWN"), 2);
    QHBoxLayout* own = row(8);
    m_minus = new PillButton(QString(), false);
    m_minus->setSymbol(QStringLiteral("minus"));
    m_minus->setAccessibleName(QStringLiteral("Shorter"));
    m_plus = new PillButton(QString(), false);
    m_plus->setSymbol(QStringLiteral("plus"));
    m_plus->setAccessibleName(QStringLiteral("Longer"));
    m_start = new PillButton(QStringLiteral("Start"), true);

    // The length can also be typed; the box keeps the look of "20 min".
    auto* box = new QWidget;
    // A fixed-width box holds the number field and " min" between two stretches, so the pair stays
    // centred between the minus and plus buttons.
    box->setFixedWidth(customBoxWidth);
    QHBoxLayout* boxRow = row(0);
    box->setLayout(boxRow);
    const QFont lengthFont = Fonts::ui(13, QFont::DemiBold);
    m_customField = new QLineEdit;
    m_customField->setFont(lengthFont);
    m_customField->setFrame(false);
    m_customField->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // The validator allows 0 while typing, but customTyped accepts only 1 to 180. A typed 0
    // therefore never reaches m_custom.
    m_customField->setValidator(new QIntValidator(0, TimerTabViews::customLargest, m_customField));
    // The field takes focus only from a click, so keyboard focus does not wander into it.
    m_customField->setFocusPolicy(Qt::ClickFocus);
    m_customField->setAccessibleName(QStringLiteral("Minutes"));
    m_customField->setTextMargins(0, 0, 0, 0);
    // Room for three digits, the most the 180-minute limit needs, plus a few pixels.
    m_customField->setFixedWidth(int(QFontMetricsF(lengthFont).horizontalAdvance(QStringLiteral("000"))) + 4);
    QPalette fieldPalette = m_customField->palette();
    fieldPalette.setColor(QPalette::Base, Qt::transparent);
    fieldPalette.setColor(QPalette::Text, Qt::white);
    m_customField->setPalette(fieldPalette);
    m_customField->setAutoFillBackground(false);
    boxRow->addStretch();
    boxRow->addWidget(m_customField);
    boxRow->addWidget(TextLabel::make(QStringLiteral(" min"), lengthFont, Qt::white));
    boxRow->addStretch();

    connect(m_minus, &QAbstractButton::clicked, this,
            [this] { setCustom(TimerTabViews::customDown(m_custom)); });
    connect(m_plus, &QAbstractButton::clicked, this,
            [this] { setCustom(TimerTabViews::customUp(m_custom)); });
    connect(m_start, &QAbstractButton::clicked, this, &TimerTab::startCustom);
    // Only a valid length is taken while typing, and the ring preview updates at once. Half-typed
    // or out-of-range text leaves m_custom at its last good value.
    connect(m_customField, &QLineEdit::textEdited, this, [this](const QString& text) {
        if (const std::optional<int> minutes = TimerTabViews::customTyped(text)) {
            m_custom = *minutes;
            update(ringRect().toAlignedRect());
        }
    });
    // Leaving the field shows the length that counts, whatever was left half-typed.
    connect(m_customField, &QLineEdit::editingFinished, this, [this] { setCustom(m_custom); });
    connect(m_customField, &QLineEdit::returnPressed, this, &TimerTab::startCustom);

    own->addWidget(m_minus);
    own->addWidget(box);
    own->addWidget(m_plus);
    own->addWidget(m_start);
    own->addStretch();
    stack->addLayout(own);
    // Puts the starting length into the field, which stays empty until this call.
    setCustom(m_custom);
    return form;
}

QWidget* TimerTab::buildControlForm() {
    auto* form = new QWidget(this);
    auto* stack = new QVBoxLayout(form);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(8);
    m_focusLabel = TextLabel::make(QString(), Fonts::ui(10, QFont::Bold), m_accent);
    m_explanation = TextLabel::make(QString(), Fonts::ui(12), Theme::dim());
    m_explanation->setWordWrap(true);
    stack->addWidget(m_focusLabel);
    stack->addWidget(m_explanation);
    QHBoxLayout* buttons = row(8);
    m_pause = new PillButton(QStringLiteral("Pause"), true);
    m_addMinute = new PillButton(QStringLiteral("+1 min"), false);
    m_cancel = new PillButton(QStringLiteral("Cancel"), false);
    // Wide enough for either word, so the buttons beside it stay put when it changes.
    m_pause->setText(QStringLiteral("Resume"));
    const int widest = m_pause->sizeHint().width();
    m_pause->setText(QStringLiteral("Pause"));
    m_pause->setMinimumWidth(std::max(widest, m_pause->sizeHint().width()));
    // A single button toggles the model: it pauses while running and resumes otherwise. Its label
    // is kept in step by sync.
    connect(m_pause, &QAbstractButton::clicked, this, [this] {
        if (m_timer.isRunning())
            m_timer.pause();
        else
            m_timer.resume();
    });
    connect(m_addMinute, &QAbstractButton::clicked, this, [this] { m_timer.add(60); });
    connect(m_cancel, &QAbstractButton::clicked, this, [this] { m_timer.cancel(); });
    buttons->addWidget(m_pause);
    buttons->addWidget(m_addMinute);
    buttons->addWidget(m_cancel);
    buttons->addStretch();
    stack->addLayout(buttons);
    return form;
}

void TimerTab::setAccent(const QColor& accent) {
    m_accent = accent;
    for (QLabel* heading : m_headings)
        TextLabel::setColor(*heading, accent);
    TextLabel::setColor(*m_focusLabel, accent);
    for (PillButton* button : m_presets)
        button->setAccent(accent);
    // The braced list needs every pointer set, so setAccent must run only after both forms are
    // built.
    for (PillButton* button : {m_startFocus, m_minus, m_plus, m_start, m_pause, m_addMinute, m_cancel})
        button->setAccent(accent);
    update();
}

// Clamps to 1 to 180 and writes the number back into the field. Setting the text from code does
// not emit textEdited, so this does not loop back through the typing handler.
void TimerTab::setCustom(int minutes) {
    m_custom = std::clamp(minutes, TimerTabViews::customSmallest, TimerTabViews::customLargest);
    m_customField->setText(QString::number(m_custom));
    update(ringRect().toAlignedRect());
}

// A valid length still sitting in the field is taken first, so Return or Start uses what is typed.
// Otherwise the last valid length is used. Focus is dropped before the model starts, and its
// change then hides this form through sync.
void TimerTab::startCustom() {
    if (const std::optional<int> typed = TimerTabViews::customTyped(m_customField->text()))
        m_custom = *typed;
    m_customField->clearFocus();
    m_timer.start(m_custom * 60.0);
}

bool TimerTab::showsControls() const {
    // Controls show while a countdown runs or is paused, meaning a paused length is present.
    return m_timer.isRunning() || m_timer.pausedLeft().has_value();
}

TimerTabViews::Ring TimerTab::currentRing() const {
    TimerTabViews::RingFacts facts;
    facts.exists = showsControls();
    facts.paused = m_timer.pausedLeft().has_value();
    facts.focusCycle = m_timer.focusRound().has_value();
    facts.focusBreak = m_timer.focusBreak();
    // Remaining time is read against the injected clock at the moment of the call, so each repaint
    // shows the current value.
    facts.remaining = m_timer.remaining(m_clock.now());
    facts.total = m_timer.total();
    facts.custom = m_custom;
    return TimerTabViews::ring(facts);
}

QString TimerTab::focusHeading() const {
    // Returns empty whenever the label is hidden within this widget, even if the tab itself is off
    // screen.
    return m_focusLabel->isVisibleTo(this) ? m_focusLabel->text() : QString();
}

QString TimerTab::explanationText() const {
    return m_explanation->text();
}

void TimerTab::sync() {
    const bool controls = showsControls();
    // Focus is cleared from the number field before the idle form is hidden beneath it.
    if (controls && m_customField->hasFocus())
        m_customField->clearFocus();
    m_idleForm->setVisible(!controls);
    m_controlForm->setVisible(controls);
    const std::optional<QString> focus = m_timer.focusLabel();
    m_focusLabel->setText(focus.value_or(QString()).toUpper());
    m_focusLabel->setVisible(focus.has_value());
    m_explanation->setText(
        TimerTabViews::explanation(m_timer.focusRound().has_value(), m_timer.pausedLeft().has_value()));
    m_pause->setText(m_timer.pausedLeft() ? QStringLiteral("Resume") : QStringLiteral("Pause"));
    // The redraw timer runs only when the tab is shown and something is counting. showEvent calls
    // this again, so the timer restarts on return.
    if (isVisible() && controls)
        m_redraw.start();
    else
        m_redraw.stop();
    update();
}

QRectF TimerTab::ringRect() const {
    // A square at the left edge, centred vertically. At the 170 height hint it spans 16 to 154.
    return {0, (height() - ringSize) / 2.0, double(ringSize), double(ringSize)};
}

void TimerTab::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    const QRectF box = ringRect();
    const TimerTabViews::Ring ring = currentRing();
    const CountdownRing look{8, 0, 30, 0};
    // A paused countdown draws its arc dim; otherwise the arc uses the accent.
    look.paintRing(painter, box, ring.arc, ring.dim ? Theme::dim() : m_accent);

    // Hours make the time longer than the ring is wide inside: the figures shrink to fit.
    QFont upper = Fonts::ui(30, QFont::Bold);
    // The room inside the ring is the width minus the line and 8 of margin on each side.
    const double room = box.width() - 2 * (look.lineWidth + 8);
    if (const double wide = Fonts::tabularWidth(upper, ring.upper); wide > room)
        upper = Fonts::ui(std::floor(30 * room / wide), QFont::Bold);
    const QFont lower = Fonts::ui(10, QFont::Medium);
    const QFontMetricsF upperMetrics(upper);
    const QFontMetricsF lowerMetrics(lower);
    // The two lines together are centred on the ring's middle; the time is drawn on its ascent
    // below that top.
    const double top = box.center().y() - (upperMetrics.height() + lowerMetrics.height()) / 2;
    painter.setPen(Qt::white);
    const double upperWidth = Fonts::tabularWidth(upper, ring.upper);
    Fonts::drawTabular(painter, QPointF(box.center().x() - upperWidth / 2, top + upperMetrics.ascent()),
                       upper, ring.upper);
    painter.setFont(lower);
    painter.setPen(Theme::dim());
    painter.drawText(QRectF(box.left(), top + upperMetrics.height(), box.width(), lowerMetrics.height()),
                     Qt::AlignCenter, ring.lower);
}

void TimerTab::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    sync();
}

void TimerTab::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    // The redraw timer stops while hidden, and the number field gives up focus so nothing remains
    // half-edited off screen.
    m_redraw.stop();
    m_customField->clearFocus();
}

QWidget* makeTimerTab(const CardParts& parts) {
    return new TimerTab(parts.models.timer, parts.models.state, parts.clock);
}
