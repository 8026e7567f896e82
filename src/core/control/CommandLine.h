// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QVariantList>

// What the program's command line asks for. Without arguments the program
// starts; with an action it asks the running copy to do it over D-Bus.
struct CommandRequest {
    enum class Kind { start, help, version, call, status, events, usageError };

    Kind kind = Kind::start;
    // The help or version text, or the one-line reason for a usage error.
    QString text;
    // For a call: the interface method and its arguments.
    QString method;
    QVariantList arguments;
    // For status and events: JSON instead of lines for people.
    bool json = false;
    // For events: the window's ends as written (see CalendarEvents::parseMoment); empty
    // for the calendar card's window.
    QString from{};
    QString to{};
};

namespace CommandLine {

// Reads the arguments after the program name, as the bytes the shell passed.
// Text that is not UTF-8 is a usage error, not a guess.
CommandRequest parse(const QList<QByteArray>& arguments, const QString& version);

} // namespace CommandLine
