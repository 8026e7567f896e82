// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

class QColor;
class QFont;
class QLabel;
class QString;

// Plain text on the black notch in a face and colour of its own.
namespace TextLabel {

QLabel* make(const QString& text, const QFont& font, const QColor& color);
void setColor(QLabel& label, const QColor& color);

} // namespace TextLabel
