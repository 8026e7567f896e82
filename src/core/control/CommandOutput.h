// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/Clock.h"

#include <optional>
#include <utility>

#include <QList>
#include <QStringList>
#include <QVariantMap>

struct CommandRequest;

// What the command line prints for the running copy's answers, apart from the
// bus that carries them: lines for people, or one line of JSON for scripts.
namespace CommandOutput {

enum class Form { text, json };

// The status properties and the per-file calendar counts: a line each for the
// song, the timer, the keyboard, the card and every calendar file, or one JSON
// object with the properties' names in lower camel case.
QStringList status(const QVariantMap& status, const QList<QVariantMap>& files, Form form);

// Calendar event records: one line each, "No events." without any, or one JSON array.
QStringList events(const QList<QVariantMap>& records, Form form);

// The window an events request names, its moments read against now; the
// calendar card's window by default. Empty when a moment cannot be read.
std::optional<std::pair<Instant, Instant>> eventsWindow(const CommandRequest& request, Instant now);

} // namespace CommandOutput
