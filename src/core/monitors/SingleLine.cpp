/*
 * Replaces each control, line-separator and paragraph-separator character with a space, one for
 * one, so the length stays the same.
 */
#include "SingleLine.h"

QString singleLine(const QString& text) {
    QString line = text;
    for (QChar& character : line) {
        const QChar::Category category = character.category();
        if (category == QChar::Other_Control || category == QChar::Separator_Line ||
            category == QChar::Separator_Paragraph)
            character = QLatin1Char(' ');
    }
    return line;
}
