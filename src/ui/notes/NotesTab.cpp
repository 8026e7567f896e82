// SPDX-License-Identifier: GPL-3.0-or-later
#include "NotesTab.h"

#include "core/Models.h"
#include "core/state/NotchState.h"
#include "core/state/Theme.h"
#include "ui/open/OpenCard.h"
#include "ui/widgets/Fonts.h"
#include "ui/widgets/PillStyle.h"

#include <algorithm>

#include <QClipboard>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPlainTextEdit>
#include <QTextCursor>
#include <QVBoxLayout>

namespace {

constexpr int editorInset = 6;
constexpr double areaRadius = 12;

} // namespace

NotesTab::NotesTab(NotchState& state, QWidget* parent)
    : QWidget(parent), m_state(state), m_heading(new QLabel(QStringLiteral("NOTES"))),
      m_copy(new PillButton(QStringLiteral("Copy"), false)),
      m_clear(new PillButton(QStringLiteral("Clear"), false)),
      m_undoClear(new PillButton(QStringLiteral("Undo"), false)), m_editor(new QPlainTextEdit),
      m_area(new QWidget) {
    m_heading->setFont(Fonts::ui(10, QFont::Bold));
    // The label's text comes from savedNote() once, here, and is not updated later.
    auto* saved = new QLabel(savedNote());
    saved->setFont(Fonts::ui(10));
    QPalette dim = saved->palette();
    dim.setColor(QPalette::WindowText, Theme::dim());
    saved->setPalette(dim);

    auto* header = new QHBoxLayout;
    header->setContentsMargins(0, 0, 0, 0);
    header->addWidget(m_heading);
    header->addStretch();
    header->addWidget(saved);
    header->addWidget(m_copy);
    header->addWidget(m_clear);
    header->addWidget(m_undoClear);
    // The buttons come and go with the text; the row keeps their room so nothing
    // beside them moves when the first character is typed.
    for (PillButton* button : {m_copy, m_clear}) {
        QSizePolicy policy = button->sizePolicy();
        policy.setRetainSizeWhenHidden(true);
        button->setSizePolicy(policy);
    }
    m_undoClear->hide();
    // Sized to the wider of its two labels, so flipping to Copied and back never resizes the row.
    m_copy->setMinimumWidth(copiedWidth());
    // Copied shows for copiedFor, then the label returns to Copy.
    m_copiedShown.setSingleShot(true);
    m_copiedShown.setInterval(copiedFor);
    connect(&m_copiedShown, &QTimer::timeout, this, [this] { m_copy->setText(QStringLiteral("Copy")); });
    // When the undo offer runs out, sync finds the timer inactive and hides Undo.
    m_undoOffered.setSingleShot(true);
    m_undoOffered.setInterval(undoFor);
    connect(&m_undoOffered, &QTimer::timeout, this, &NotesTab::sync);

    m_editor->setFrameShape(QFrame::NoFrame);
    m_editor->setFont(Fonts::ui(13));
    m_editor->setPlaceholderText(placeholder());
    // Focus comes only from a click, never from the Tab key.
    m_editor->setFocusPolicy(Qt::ClickFocus);
    m_editor->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_editor->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The viewport, the editor, its style sheet and its Base colour are all made transparent, so
    // the rounded area drawn in paintEvent shows through.
    m_editor->viewport()->setAutoFillBackground(false);
    m_editor->setAutoFillBackground(false);
    m_editor->setStyleSheet(QStringLiteral("QPlainTextEdit { background: transparent; }"));
    QPalette text = m_editor->palette();
    text.setColor(QPalette::Base, Qt::transparent);
    text.setColor(QPalette::Text, Qt::white);
    text.setColor(QPalette::PlaceholderText, Theme::dim());
    m_editor->setPalette(text);
    // Loaded before textChanged is connected below, so the first load does not write back to the
    // state.
    m_editor->setPlainText(state.notes());
    auto* inside = new QVBoxLayout(m_area);
    inside->setContentsMargins(editorInset, editorInset, editorInset, editorInset);
    inside->addWidget(m_editor);

    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(6);
    stack->addLayout(header);
    // Stretch 1 gives the editor area all the height the header leaves.
    stack->addWidget(m_area, 1);

    // Every keystroke is stored; a change from elsewhere (Clear) comes back
    // through the model without moving the cursor of an unchanged text.
    connect(m_editor, &QPlainTextEdit::textChanged, this,
            [this] { m_state.setNotes(m_editor->toPlainText()); });
    // A keystroke goes through setNotes and comes back here. sync then finds both texts equal and
    // leaves the editor alone, which ends the round trip.
    connect(&state, &NotchState::notesChanged, this, &NotesTab::sync);
    connect(m_copy, &QAbstractButton::clicked, this, [this] {
        QClipboard* clipboard = QGuiApplication::clipboard();
        clipboard->clear();
        // Copies the stored notes, which textChanged keeps equal to the editor's text.
        clipboard->setText(m_state.notes());
        m_copy->setText(QStringLiteral("Copied"));
        m_copiedShown.start();
    });
    connect(m_clear, &QAbstractButton::clicked, this, &NotesTab::clear);
    connect(m_undoClear, &QAbstractButton::clicked, this, [this] {
        // The offer stops first. undo() then restores the text, which reaches the state through
        // textChanged, and sync hides Undo because the notes are no longer empty.
        m_undoOffered.stop();
        m_editor->undo();
        sync();
    });
    // The accent follows the user's choice while the view lives.
    setAccent(state.accent());
    connect(&state, &NotchState::accentNameChanged, this, [this, &state] { setAccent(state.accent()); });
    sync();
}

void NotesTab::setAccent(const QColor& accent) {
    QPalette palette = m_heading->palette();
    palette.setColor(QPalette::WindowText, accent);
    m_heading->setPalette(palette);
    m_copy->setAccent(accent);
    m_clear->setAccent(accent);
}

// Measures both labels by setting each in turn and leaves the button reading Copy. For example,
// widths of 52 and 44 give 52.
int NotesTab::copiedWidth() const {
    m_copy->setText(QStringLiteral("Copied"));
    const int width = m_copy->sizeHint().width();
    m_copy->setText(QStringLiteral("Copy"));
    return std::max(width, m_copy->sizeHint().width());
}

void NotesTab::clear() {
    // An edit of the editor's own, so that Undo and Ctrl+Z bring the text back;
    // the change reaches the stored notes like any keystroke.
    QTextCursor cursor(m_editor->document());
    cursor.select(QTextCursor::Document);
    cursor.removeSelectedText();
    // Started after the removal, so the sync that follows sees the offer active and shows Undo.
    // Any sync the removal set off ran while the timer was still idle.
    m_undoOffered.start();
    sync();
}

// Ends both offers now instead of waiting for their timers: the label reads Copy again and,
// through sync, Undo hides.
void NotesTab::expireOffers() {
    m_copiedShown.stop();
    m_copy->setText(QStringLiteral("Copy"));
    m_undoOffered.stop();
    sync();
}

bool NotesTab::offersUndo() const {
    return m_undoOffered.isActive();
}

QRect NotesTab::editorArea() const {
    return m_area->geometry();
}

void NotesTab::sync() {
    const QString notes = m_state.notes();
    if (m_editor->toPlainText() != notes)
        m_editor->setPlainText(notes);
    // Undo shows only while the notes are empty and the offer's time runs. Once any text returns,
    // for example by typing after Clear, the offer ends for good.
    const bool undo = notes.isEmpty() && m_undoOffered.isActive();
    if (!notes.isEmpty())
        m_undoOffered.stop();
    // Hidden while the notes are empty, yet their room stays because of the retained size policy.
    m_copy->setVisible(!notes.isEmpty());
    m_clear->setVisible(!notes.isEmpty());
    m_undoClear->setVisible(undo);
}

void NotesTab::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    // White at 6% opacity, drawn over the editor area's geometry, which is in this widget's
    // coordinates because the layout makes the area a child of this tab.
    painter.setBrush(QColor::fromRgbF(1, 1, 1, 0.06f));
    painter.drawRoundedRect(QRectF(editorArea()), areaRadius, areaRadius);
}

void NotesTab::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    // Leaving the tab gives the keyboard back.
    m_editor->clearFocus();
}

// Takes only the state from the card parts. The tab is created without a parent.
QWidget* makeNotesTab(const CardParts& parts) {
    return new NotesTab(parts.models.state);
}
