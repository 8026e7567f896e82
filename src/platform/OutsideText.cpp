// SPDX-License-Identifier: GPL-3.0-or-later
#include "OutsideText.h"

#include <algorithm>

namespace OutsideText {

// The Arabic letter mark, the left-to-right and right-to-left marks, the embeddings and overrides
// (U+202A to U+202E) and the isolates (U+2066 to U+2069).
bool isDirectionControl(char32_t c) {
    return c == 0x061C || c == 0x200E || c == 0x200F || (c >= 0x202A && c <= 0x202E) ||
           (c >= 0x2066 && c <= 0x2069);
}

QString clean(QStringView text, qsizetype longestKept) {
    QString kept;
    // At most longestKept characters are kept, each at most two code units.
    kept.reserve(std::min<qsizetype>(text.size(), 2 * longestKept));
    qsizetype characters = 0;
    // Dropped direction marks do not count towards longestKept; for clean(u"ab\ncd", 3) a and b
    // count 1 and 2, the newline counts 3 as a blank, and "ab " comes back.
    for (qsizetype i = 0; i < text.size() && characters < longestKept; ++i) {
        const QChar c = text[i];
        if (isDirectionControl(c.unicode()))
            continue;
        ++characters;
        // A whole surrogate pair is one character and keeps both units.
        if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            kept += c;
            kept += text[++i];
            continue;
        }
        // A lone surrogate half becomes U+FFFD.
        if (c.isSurrogate()) {
            kept += QChar::ReplacementCharacter;
            continue;
        }
        const QChar::Category category = c.category();
        const bool breaksTheLine = category == QChar::Other_Control || category == QChar::Separator_Line ||
                                   category == QChar::Separator_Paragraph;
        kept += breaksTheLine ? QChar(u' ') : c;
    }
    return kept;
}

} // namespace OutsideText
