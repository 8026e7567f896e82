// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QColor>
#include <QTimer>
#include <QWidget>

class NotchState;
class PillButton;
class QLabel;
class QPlainTextEdit;

// The notes tab: one free text kept in the settings on every change, with
// buttons to copy it and to clear it.
class NotesTab final : public QWidget {
    Q_OBJECT

public:
    static QString placeholder() {
        return QStringLiteral("Click here and type. A phone number, a to-do, anything.");
    }
    static QString savedNote() { return QStringLiteral("Saved on this computer only"); }
    // How long "Copied" stays on the copy button, and how long Clear can be undone from
    // its button (Ctrl+Z in the text undoes it for as long as the tab lives).
    static constexpr int copiedFor = 1500;
    static constexpr int undoFor = 6000;

    explicit NotesTab(NotchState& state, QWidget* parent = nullptr);

    QPlainTextEdit& editor() const { return *m_editor; }
    PillButton& copyButton() const { return *m_copy; }
    PillButton& clearButton() const { return *m_clear; }
    PillButton& undoClearButton() const { return *m_undoClear; }
    bool offersUndo() const;
    // Runs out the "Copied" and Undo offers at once, as their time passing would.
    void expireOffers();
    // The editor's area with its rounded background, in this widget's coordinates.
    QRect editorArea() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void setAccent(const QColor& accent);
    void sync();
    void clear();
    int copiedWidth() const;

    NotchState& m_state;
    QLabel* m_heading;
    PillButton* m_copy;
    PillButton* m_clear;
    PillButton* m_undoClear;
    QPlainTextEdit* m_editor;
    QWidget* m_area;
    QTimer m_copiedShown;
    QTimer m_undoOffered;
};
