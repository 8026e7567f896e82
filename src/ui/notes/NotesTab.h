#pragma once

#include <QColor>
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

    explicit NotesTab(NotchState& state, QWidget* parent = nullptr);

    QPlainTextEdit& editor() const { return *m_editor; }
    PillButton& copyButton() const { return *m_copy; }
    PillButton& clearButton() const { return *m_clear; }
    // The editor's area with its rounded background, in this widget's coordinates.
    QRect editorArea() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void setAccent(const QColor& accent);
    void sync();

    NotchState& m_state;
    QLabel* m_heading;
    PillButton* m_copy;
    PillButton* m_clear;
    QPlainTextEdit* m_editor;
    QWidget* m_area;
};
