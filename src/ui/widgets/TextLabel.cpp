// SPDX-License-Identifier: GPL-3.0-or-later
#include "TextLabel.h"

#include <QLabel>

namespace TextLabel {

QLabel* make(const QString& text, const QFont& font, const QColor& color) {
    // The label is created without a parent, so the caller owns it until it is placed in a layout
    // or widget.
    auto* label = new QLabel(text);
    label->setFont(font);
    setColor(*label, color);
    return label;
}

void setColor(QLabel& label, const QColor& color) {
    // Only the WindowText role changes, which is the role QLabel draws its text with. Other roles
    // keep what the label inherited.
    QPalette palette = label.palette();
    palette.setColor(QPalette::WindowText, color);
    label.setPalette(palette);
}

} // namespace TextLabel
