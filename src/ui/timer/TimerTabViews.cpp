// SPDX-License-Identifier: GPL-3.0-or-later
#include "TimerTabViews.h"

#include "core/timer/TimerModel.h"

#include <algorithm>

namespace TimerTabViews {

int customDown(int minutes) {
    // Steps down by one at 10 and below, and by five above. For example, 10 goes to 9 and 15 goes
    // to 10. The result is never below 1.
    const int step = minutes <= 10 ? 1 : 5;
    return std::max(minutes - step, customSmallest);
}

int customUp(int minutes) {
    // Steps up by one below 10, and by five from 10. For example, 9 goes to 10 and 10 goes to 15.
    // This pairs with customDown so both pass through 10, and the result never exceeds 180.
    const int step = minutes < 10 ? 1 : 5;
    return std::min(minutes + step, customLargest);
}

std::optional<int> customTyped(const QString& text) {
    bool ok = false;
    // Surrounding spaces are ignored, so " 25 " gives 25. Text such as "2.5", empty text or 0
    // fails and gives nothing.
    const int minutes = text.trimmed().toInt(&ok);
    if (!ok || minutes < customSmallest || minutes > customLargest)
        return std::nullopt;
    return minutes;
}

Ring ring(const RingFacts& facts) {
    Ring result;
    if (!facts.exists) {
        // With no countdown, the ring previews the custom length, such as "20:00", with no arc.
        result.upper = QString::number(facts.custom) + QStringLiteral(":00");
        result.lower = QStringLiteral("ready");
        return result;
    }
    // A total of 0 gives a fraction of 0 instead of a division by zero.
    const double fraction = facts.total > 0 ? facts.remaining / facts.total : 0;
    // A countdown about to end still shows a dot of arc.
    result.arc = std::clamp(std::max(fraction, 0.001), 0.0, 1.0);
    result.dim = facts.paused;
    result.upper = TimerModel::clock(facts.remaining);
    if (facts.paused)
        result.lower = QStringLiteral("paused");
    else if (!facts.focusCycle)
        result.lower = QStringLiteral("left");
    else
        result.lower = facts.focusBreak ? QStringLiteral("break") : QStringLiteral("focus");
    return result;
}

QString explanation(bool focusCycle, bool paused) {
    if (paused)
        return QStringLiteral("Timer is paused. It waits here until you resume it.");
    if (focusCycle)
        return QStringLiteral(
            "Work and breaks take turns until you cancel. The notch tells you when each one "
            "starts.");
    return QStringLiteral("Timer is running. It keeps counting beside the notch when this closes.");
}

QString presetTitle(int minutes) {
    return QString::number(minutes) + QStringLiteral(" min");
}

} // namespace TimerTabViews
