// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/update/Updater.h"

#include <optional>

#include <QString>
#include <QWidget>

class PillButton;
class QFont;
class QLabel;
class SettingRow;

// What the update row shows, decided apart from the widgets.
namespace UpdateRowViews {

QString buttonTitle(const std::optional<QString>& readyVersion);
bool buttonEnabled(Updater::Availability availability, bool busy);
bool switchEnabled(Updater::Availability availability);
// The updater's own sentence, or why this copy does not update itself.
QString statusText(Updater::Availability availability, const QString& status);
// The text as it fits in `lines` lines of this width, cut with an ellipsis
// after the last one.
QString clampToLines(const QString& text, const QFont& font, int width, int lines);
// The tool tip that shows the text as written: tool tips take anything that
// looks like markup for rich text, and the feed's version text is not ours.
QString plainToolTip(const QString& text);

} // namespace UpdateRowViews

// The settings tab's update line: the automatic-update switch, the check or
// install button and the updater's status sentence.
class UpdateRow final : public QWidget {
    Q_OBJECT

public:
    static constexpr int switchWidth = 210;
    static constexpr int statusLines = 2;

    explicit UpdateRow(Updater& updater, QWidget* parent = nullptr);

    void setAccent(const QColor& accent);

    PillButton* button() const { return m_button; }
    SettingRow* automaticSwitch() const { return m_switch; }
    QLabel* statusLabel() const { return m_status; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void sync();
    void syncStatus();

    Updater& m_updater;
    SettingRow* m_switch;
    PillButton* m_button;
    QLabel* m_status;
};
