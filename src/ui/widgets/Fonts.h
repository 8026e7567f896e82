#pragma once

#include <QFont>

// The faces every view draws with: Inter for text (with tabular figures where
// digits must not jump) and the Material icon font for symbols.
namespace Fonts {

// Registers the faces once; later calls do nothing.
void load();

QFont ui(double pointSize, QFont::Weight weight = QFont::Normal);
// Digits of equal width, for clocks and percentages.
QFont monospacedDigits(double pointSize, QFont::Weight weight = QFont::Normal);
QFont symbols(double pixelSize);

} // namespace Fonts
