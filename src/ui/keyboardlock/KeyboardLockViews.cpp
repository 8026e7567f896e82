// SPDX-License-Identifier: GPL-3.0-or-later
#include "KeyboardLockViews.h"

#include <algorithm>

namespace KeyboardLockViews {

// A function-local static, so the list is built once on first use and each caller gets the same
// vector; the lengths are 30, 60, 120 and 300 seconds.
const std::vector<Choice>& choices() {
    static const std::vector<Choice> list{
        {QStringLiteral("30 sec"), 30},
        {QStringLiteral("1 min"), 60},
        {QStringLiteral("2 min"), 120},
        {QStringLiteral("5 min"), 300},
    };
    return list;
}

QString coverTitle(bool hasFocus) {
    return hasFocus ? QStringLiteral("Keyboard locked")
                    : QStringLiteral("Click anywhere to lock the keys again");
}

QString ignoredText(int ignored) {
    if (ignored == 1)
        return QStringLiteral("1 key press ignored");
    // Only exactly 1 takes the singular; 0 and negative counts fall to the plural, so 0 gives "0
    // key presses ignored".
    return QString::number(ignored) + QStringLiteral(" key presses ignored");
}

double ringFraction(double remaining, double total) {
    if (total <= 0)
        return 0;
    return std::clamp(remaining / total, 0.0, 1.0);
}

} // namespace KeyboardLockViews
