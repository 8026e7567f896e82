// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringView>

// Texts other programs and files hand us (song tags, calendar titles, sound
// device and file names, messages from scripts) as one line the views can
// show: marks that turn the direction of the text around them are dropped, so
// "invoice\u202efdp.exe" cannot pose as a PDF; control characters and line or
// paragraph separators become blanks; and the text is cut after a thousand
// characters, which no view shows whole, so that laying it out stays cheap.
// Only the kept part of the text is read.
namespace OutsideText {

inline constexpr qsizetype longest = 1000;

bool isDirectionControl(char32_t character);

QString clean(QStringView text, qsizetype longestKept = longest);

} // namespace OutsideText
