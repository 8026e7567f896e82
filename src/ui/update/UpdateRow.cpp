// SPDX-License-Identifier: GPL-3.0-or-later
#include "UpdateRow.h"

#include "core/state/Theme.h"
#include "ui/widgets/Fonts.h"
#include "ui/widgets/PillStyle.h"
#include "ui/widgets/SettingRow.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QTextDocument>
#include <QTextLayout>

namespace UpdateRowViews {

// The button offers the install once a version is ready, and a manual check otherwise.
QString buttonTitle(const std::optional<QString>& readyVersion) {
    if (readyVersion)
        return QStringLiteral("Install %1 now").arg(*readyVersion);
    return QStringLiteral("Check for updates");
}

bool buttonEnabled(Updater::Availability availability, bool busy) {
    return availability == Updater::Availability::on && !busy;
}

bool switchEnabled(Updater::Availability availability) {
    return availability == Updater::Availability::on;
}

// Only a copy that updates itself shows the updater's own status. The last return covers a value
// outside the three listed cases.
QString statusText(Updater::Availability availability, const QString& status) {
    switch (availability) {
    case Updater::Availability::on:
        return status;
    case Updater::Availability::managed:
        return QStringLiteral("Updates for this copy come from your package manager.");
    case Updater::Availability::noKey:
        return QStringLiteral("Updates are turned off in this build.");
    }
    return status;
}

// Lays the text out at the given width, wrapping at words where possible. It records where the
// last allowed line starts. If a further line appears, everything from that start is elided onto
// the last line. For example, with 2 lines and text that wraps to 3, the first line is kept whole
// and the rest ends in "…". Empty text, a width of 0 or a line count of 0 return the text
// unchanged.
QString clampToLines(const QString& text, const QFont& font, int width, int lines) {
    if (text.isEmpty() || width <= 0 || lines <= 0)
        return text;
    QTextLayout layout(text, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    int shown = 0;
    int lastStart = 0;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        if (++shown == lines)
            lastStart = line.textStart();
        if (shown > lines) {
            layout.endLayout();
            const QString last = QFontMetrics(font).elidedText(text.mid(lastStart), Qt::ElideRight, width);
            return text.left(lastStart) + last;
        }
    }
    layout.endLayout();
    return text;
}

QString plainToolTip(const QString& text) {
    // Text that Qt would take for markup is escaped into a plain paragraph, so the tooltip shows
    // it literally.
    if (!Qt::mightBeRichText(text))
        return text;
    return Qt::convertFromPlainText(text, Qt::WhiteSpaceNormal);
}

} // namespace UpdateRowViews

UpdateRow::UpdateRow(Updater& updater, QWidget* parent)
    : QWidget(parent), m_updater(updater),
      m_switch(new SettingRow(QStringLiteral("Update automatically"), this)),
      m_button(new PillButton(QString(), false, this)), m_status(new QLabel(this)) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);
    m_switch->setFixedWidth(switchWidth);
    layout->addWidget(m_switch, 0, Qt::AlignVCenter);
    layout->addWidget(m_button, 0, Qt::AlignVCenter);
    m_status->setFont(Fonts::ui(10));
    // The sentence can carry the feed's version text, which is not ours to
    // render as markup.
    m_status->setTextFormat(Qt::PlainText);
    QPalette palette = m_status->palette();
    palette.setColor(QPalette::WindowText, Theme::dim());
    m_status->setPalette(palette);
    m_status->setWordWrap(true);
    // Caps the label at statusLines lines, with 2 pixels spare, matching what clampToLines leaves.
    m_status->setMaximumHeight(QFontMetrics(m_status->font()).lineSpacing() * statusLines + 2);
    layout->addWidget(m_status, 1, Qt::AlignVCenter);

    // A click passes the new checked state straight to the updater. The switch is then set again
    // from the updater's state in sync.
    connect(m_switch, &QAbstractButton::clicked, &m_updater, [this](bool on) { m_updater.setAutomatic(on); });
    connect(m_button, &QAbstractButton::clicked, &m_updater,
            [this] { m_updater.check(Updater::CheckKind::manual); });
    connect(&m_updater, &Updater::statusChanged, this, &UpdateRow::sync);
    connect(&m_updater, &Updater::busyChanged, this, &UpdateRow::sync);
    connect(&m_updater, &Updater::readyVersionChanged, this, &UpdateRow::sync);
    connect(&m_updater, &Updater::automaticChanged, this, &UpdateRow::sync);
    sync();
}

void UpdateRow::setAccent(const QColor& accent) {
    m_switch->setAccent(accent);
    m_button->setAccent(accent);
}

void UpdateRow::sync() {
    const Updater::Availability availability = m_updater.availability();
    // The stored choice stays as it is; a copy that cannot update itself shows it off.
    m_switch->setChecked(UpdateRowViews::switchEnabled(availability) && m_updater.isAutomatic());
    m_switch->setEnabled(UpdateRowViews::switchEnabled(availability));
    m_button->setText(UpdateRowViews::buttonTitle(m_updater.readyVersion()));
    m_button->setEnabled(UpdateRowViews::buttonEnabled(availability, m_updater.isBusy()));
    // The button is asked to relayout because its title length changes, for instance when a
    // version becomes ready.
    m_button->updateGeometry();
    syncStatus();
}

void UpdateRow::syncStatus() {
    const QString text = UpdateRowViews::statusText(m_updater.availability(), m_updater.status());
    // Clamping depends on the label's current width, so the text is re-clamped on every resize.
    // The tooltip keeps the full sentence.
    m_status->setText(UpdateRowViews::clampToLines(text, m_status->font(), m_status->width(), statusLines));
    m_status->setToolTip(UpdateRowViews::plainToolTip(text));
}

void UpdateRow::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // A width change moves the line breaks, so the status text is clamped again.
    syncStatus();
}
