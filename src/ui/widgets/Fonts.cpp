// SPDX-License-Identifier: GPL-3.0-or-later
#include "Fonts.h"

#include <algorithm>

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QPainter>
#include <QStringList>

namespace {

const char* const uiFamily = "Inter";
const char* const symbolFamily = "Material Icons";

} // namespace

namespace Fonts {

void load() {
    // The static flag makes only the first call register the files.
    static bool loaded = false;
    if (loaded)
        return;
    loaded = true;
    // Both come from Debian packages and fontconfig finds them; adding the
    // files directly covers sessions whose fontconfig cache is stale.
    const QStringList files{
        QStringLiteral("/usr/share/fonts/truetype/material-design-icons-iconfont/MaterialIcons-Regular.ttf"),
    };
    // A file that fails to load (the call returns −1) is ignored, and the family is then left to
    // the system's own font lookup.
    for (const QString& file : files)
        QFontDatabase::addApplicationFont(file);
}

QFont ui(double size, QFont::Weight weight) {
    QFont font(QString::fromLatin1(uiFamily));
    // The size is rounded to whole pixels and kept at least 1: a size of 0.4 becomes 1, not 0.
    font.setPixelSize(std::max(1, qRound(size)));
    font.setWeight(weight);
    // No hinting keeps the glyphs' outline shapes, so they are not snapped to the pixel grid.
    font.setHintingPreference(QFont::PreferNoHinting);
    return font;
}

double digitCell(const QFontMetricsF& metrics) {
    // The cell is the advance of the widest digit from 0 to 9.
    double widest = 0;
    for (char digit = '0'; digit <= '9'; ++digit)
        widest = std::max(widest, metrics.horizontalAdvance(QChar::fromLatin1(digit)));
    return widest;
}

double tabularWidth(const QFont& font, const QString& text) {
    const QFontMetricsF metrics(font);
    const double cell = digitCell(metrics);
    double width = 0;
    // Each digit takes a full cell and everything else its own advance: with a cell of 7 and a
    // colon of 3, "1:05" is 7 + 3 + 7 + 7 = 24.
    for (const QChar character : text)
        width += character.isDigit() ? cell : metrics.horizontalAdvance(character);
    return width;
}

void drawTabular(QPainter& painter, QPointF baseline, const QFont& font, const QString& text) {
    const QFontMetricsF metrics(font);
    const double cell = digitCell(metrics);
    painter.setFont(font);
    double x = baseline.x();
    for (const QChar character : text) {
        const double advance = metrics.horizontalAdvance(character);
        if (character.isDigit()) {
            // The digit is centred in its cell: an advance of 5 in a cell of 7 is drawn 1 to the
            // right.
            painter.drawText(QPointF(x + (cell - advance) / 2, baseline.y()), QString(character));
            x += cell;
        } else {
            // Other characters advance by their own width, just as tabularWidth counts them, so
            // the measured and drawn widths agree.
            painter.drawText(QPointF(x, baseline.y()), QString(character));
            x += advance;
        }
    }
}

QFont symbols(double pixelSize) {
    QFont font(QString::fromLatin1(symbolFamily));
    // Unlike ui(), no minimum is applied, so a size below 0.5 rounds to 0.
    font.setPixelSize(qRound(pixelSize));
    return font;
}

QString isolated(const QString& text) {
    // An empty text stays empty, with no isolate marks around it.
    if (text.isEmpty())
        return text;
    // The text is wrapped in U+2068 first-strong isolate and U+2069 pop directional isolate.
    return QChar(u'\u2068') + text + QChar(u'\u2069');
}

} // namespace Fonts
