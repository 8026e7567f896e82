// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QFont>
#include <QPointF>

class QPainter;
class QString;

// The faces every view draws with: Inter for text (with tabular figures where
// digits must not jump) and the Material icon font for symbols.
namespace Fonts {

// Registers the faces once; later calls do nothing.
void load();

// Sizes are points, which are Qt's device-independent pixels:
// text keeps its proportion to the notch whatever the screen's font DPI.
QFont ui(double size, QFont::Weight weight = QFont::Normal);
// Clocks and percentages must not jump as digits change. Qt 6.4 cannot switch
// on a font's tabular figures, so these lay every digit out in a cell as wide
// as the widest digit.
double tabularWidth(const QFont& font, const QString& text);
void drawTabular(QPainter& painter, QPointF baseline, const QFont& font, const QString& text);
QFont symbols(double pixelSize);
// A text from outside (a song's title, an artist) to be drawn as one unit: wrapped in a
// first-strong isolate, it is laid out in its own direction, so right-to-left text shows as
// it should and no text can reorder what is drawn beside it.
QString isolated(const QString& text);

} // namespace Fonts
