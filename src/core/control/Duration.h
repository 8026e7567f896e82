// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <optional>

#include <QString>
#include <QStringView>

// A length of time as people type it on a command line: "90s", "25m",
// "1h30m", "1.5h", a clock reading "25:00" or "1:05:00", or a bare number in
// the unit the caller names: seconds, as sleep(1) reads it, unless the place
// it is typed counts in minutes (a timer, as the card and the tray set one).
enum class BareNumber { seconds, minutes };
struct ParsedDuration {
    std::optional<double> seconds;
    // Why the text is not a duration, as one sentence; empty on success.
    QString problem;
};

ParsedDuration parseDuration(QStringView text, BareNumber bare = BareNumber::seconds);
