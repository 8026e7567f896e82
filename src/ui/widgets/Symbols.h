// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <span>

#include <QColor>
#include <QRectF>
#include <QString>

class QPainter;

// The program names its icons by system-symbol names
// ("speaker.wave.2.fill"); this table turns each into a glyph of the Material
// Icons font, the icon set Debian ships.
namespace Symbols {

struct Entry {
    const char* name;
    char32_t glyph;
};

std::span<const Entry> table();

// The glyph for a symbol name, or 0 for a name the table does not know.
char32_t glyph(const QString& name);

// Symbol sizes are given like text sizes; Material glyphs sit inside a larger
// em box than text, so they are drawn at this multiple to match the text.
inline constexpr double sizeScale = 1.25;

// Draws the symbol centred in the rectangle, at the given text size. An
// unknown name draws nothing.
void draw(QPainter& painter, const QRectF& rect, const QString& name, double size, const QColor& color);

} // namespace Symbols
