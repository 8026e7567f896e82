// SPDX-License-Identifier: GPL-3.0-or-later
#include "CommandLine.h"

#include "core/control/CalendarEvents.h"
#include "core/control/Duration.h"
#include "core/state/Tab.h"

#include <utility>

#include <QCommandLineParser>
#include <QStringDecoder>

namespace {

// Used when --seconds is not given, and sent as the third ShowPeek argument.
constexpr double defaultPeekSeconds = 3;

// The reason goes in text; the method and arguments stay empty and json is false.
CommandRequest usageError(const QString& reason) {
    return {CommandRequest::Kind::usageError, reason, {}, {}, false};
}

// The interface method name and its arguments; text stays empty and json is false.
CommandRequest call(const QString& method, QVariantList arguments = {}) {
    return {CommandRequest::Kind::call, {}, method, std::move(arguments), false};
}

// The parser's application description; parse appends the list of tab names to it.
const char* description =
    "Tobrin shows the playing song, countdowns and short alerts in a notch at the top "
    "of the screen.\n"
    "Without an action it starts. With one, it asks the running Tobrin to act:\n"
    "\n"
    "  open [TAB]              open the card on a tab until closed (Escape closes it)\n"
    "  close                   close the card\n"
    "  toggle [TAB]            open the card, or close it if it is open there\n"
    "  peek TEXT               show a short message under the notch\n"
    "  timer DURATION          start a countdown: 25 (minutes), 90s, 1h30m or 25:00\n"
    "  focus                   start the focus cycle (25-minute rounds with breaks)\n"
    "  stop-timer              stop the countdown or the focus cycle\n"
    "  lock-keyboard DURATION  lock the keyboard for cleaning, up to 5 minutes (90 is seconds)\n"
    "  status                  print the song, the timer and the keyboard lock\n"
    "  events                  print the calendar events from now to the end of tomorrow\n"
    "  quit                    end the running Tobrin\n";

// A duration argument, or the usage error that says what is wrong with it.
std::optional<double> durationOf(const QString& text, QString* problem,
                                 BareNumber bare = BareNumber::seconds) {
    // Writes into problem only on failure, so the caller must pass a string it can read after an
    // empty result.
    const ParsedDuration parsed = parseDuration(text, bare);
    if (!parsed.seconds)
        *problem = parsed.problem;
    return parsed.seconds;
}

} // namespace

// No arguments at all gives the default request, whose kind is start. A placeholder program name
// goes first because QCommandLineParser reads the first element as the program name, not as an
// argument.
CommandRequest CommandLine::parse(const QList<QByteArray>& raw, const QString& version) {
    if (raw.isEmpty())
        return {};

    QStringList arguments{QStringLiteral("tobrin")};
    for (const QByteArray& bytes : raw) {
        // Stateless: a sequence cut off at the end is an error, not a wait for more.
        QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        QString text = utf8(bytes);
        // One bad argument rejects the whole line, so no later step sees text that was guessed at.
        if (utf8.hasError())
            return usageError(QStringLiteral("an argument is not valid UTF-8 text"));
        arguments << text;
    }

    // A negative duration would read as a cluster of unknown short options.
    if (arguments.size() > 2 &&
        (arguments[1] == QLatin1String("timer") || arguments[1] == QLatin1String("lock-keyboard"))) {
        for (const QString& argument : arguments.mid(2)) {
            // "-5" and "-.5" match, so "timer -5" gets the negative-duration sentence from
            // parseDuration. "-", "-x" and "--json" do not match and still reach the parser as
            // options.
            if (argument.size() > 1 && argument[0] == u'-' && (argument[1].isDigit() || argument[1] == u'.'))
                return usageError(parseDuration(argument).problem);
        }
    }

    QCommandLineParser parser;
    // The help text lists every tab name, e.g. "Tabs: a, b, c.", from the same tabNames() the
    // control side checks against.
    parser.setApplicationDescription(QString::fromUtf8(description) + QStringLiteral("\nTabs: ") +
                                     tabNames().join(QStringLiteral(", ")) + QLatin1Char('.'));
    const QCommandLineOption help = parser.addHelpOption();
    const QCommandLineOption showVersion = parser.addVersionOption();
    const QCommandLineOption symbol(
        QStringLiteral("symbol"),
        QStringLiteral("peek: the symbol beside the text (such as checkmark, bell.fill, timer)."),
        QStringLiteral("name"));
    const QCommandLineOption seconds(QStringLiteral("seconds"),
                                     QStringLiteral("peek: how long it shows, up to 60 (default 3)."),
                                     QStringLiteral("duration"));
    const QCommandLineOption json(QStringLiteral("json"),
                                  QStringLiteral("status, events: print JSON instead of lines."));
    const QCommandLineOption from(
        QStringLiteral("from"),
        QStringLiteral("events: where the window starts: now, today, tomorrow, 2030-01-14, 2030-01-14T09:00, "
                       "or @seconds since 1970 (default now)."),
        QStringLiteral("when"));
    const QCommandLineOption to(
        QStringLiteral("to"),
        QStringLiteral("events: where the window ends (default the end of the day after "
                       "the start's)."),
        QStringLiteral("when"));
    parser.addOptions({symbol, seconds, json, from, to});
    parser.addPositionalArgument(QStringLiteral("action"),
                                 QStringLiteral("What the running Tobrin should do."),
                                 QStringLiteral("[action [argument]]"));

    // parse, unlike process, neither prints nor exits on an unknown option; its error text becomes
    // the usage error.
    if (!parser.parse(arguments))
        return usageError(parser.errorText());
    // Help and version win over any action, so "tobrin peek --help" prints help.
    if (parser.isSet(help))
        return {CommandRequest::Kind::help, parser.helpText(), {}, {}, false};
    if (parser.isSet(showVersion))
        return {CommandRequest::Kind::version, QStringLiteral("tobrin %1").arg(version), {}, {}, false};

    const QStringList words = parser.positionalArguments();
    if (words.isEmpty())
        return usageError(QStringLiteral("no action given; see tobrin --help"));
    const QString action = words.first();
    const QStringList rest = words.mid(1);

    // Options belong to one action each; elsewhere they would silently do nothing.
    const auto stray = [&](const QCommandLineOption& option, const QString& owner) -> std::optional<QString> {
        if (parser.isSet(option) && action != owner)
            return QStringLiteral("--%1 only goes with %2").arg(option.names().first(), owner);
        return std::nullopt;
    };
    if (const auto problem = stray(symbol, QStringLiteral("peek")))
        return usageError(*problem);
    if (const auto problem = stray(seconds, QStringLiteral("peek")))
        return usageError(*problem);
    // --json has two owners, so it cannot use the one-owner lambda.
    if (parser.isSet(json) && action != QLatin1String("status") && action != QLatin1String("events"))
        return usageError(QStringLiteral("--json only goes with status or events"));
    if (const auto problem = stray(from, QStringLiteral("events")))
        return usageError(*problem);
    if (const auto problem = stray(to, QStringLiteral("events")))
        return usageError(*problem);

    // Checks the count of words after the action. "timer" alone gives "timer needs a duration",
    // "peek" alone gives "peek needs a text", "close now" gives "close takes no argument", and
    // "timer 1h 30m" gives "timer takes one argument, not 2".
    const auto takes = [&](qsizetype least, qsizetype most) -> std::optional<QString> {
        if (rest.size() < least)
            return QStringLiteral("%1 needs %2")
                .arg(action, least == 1 && action == QLatin1String("peek") ? QStringLiteral("a text")
                                                                           : QStringLiteral("a duration"));
        if (rest.size() > most && most == 0)
            return QStringLiteral("%1 takes no argument").arg(action);
        // Only a text may hold spaces; a second word anywhere else is a mistake of its own.
        if (rest.size() > most && action == QLatin1String("peek"))
            return QStringLiteral("peek takes one text; put a text with spaces in quotes");
        if (rest.size() > most)
            return QStringLiteral("%1 takes one argument, not %2").arg(action).arg(rest.size());
        return std::nullopt;
    };

    if (action == QLatin1String("open") || action == QLatin1String("toggle")) {
        if (const auto problem = takes(0, 1))
            return usageError(*problem);
        // rest.value(0) is an empty string when no tab is given. The name itself is not checked
        // here.
        return call(action == QLatin1String("open") ? QStringLiteral("Open") : QStringLiteral("Toggle"),
                    {rest.value(0)});
    }
    // Actions that take no argument, each paired with the interface method it calls.
    const std::pair<const char*, const char*> plainActions[] = {
        {"close", "Close"}, {"focus", "StartFocus"}, {"stop-timer", "StopTimer"}, {"quit", "Quit"}};
    for (const auto& [name, method] : plainActions) {
        if (action != QLatin1String(name))
            continue;
        if (const auto problem = takes(0, 0))
            return usageError(*problem);
        return call(QString::fromLatin1(method));
    }
    if (action == QLatin1String("peek")) {
        if (const auto problem = takes(1, 1))
            return usageError(*problem);
        double length = defaultPeekSeconds;
        // A bare number here is seconds, so "--seconds 5" is 5. The 60-second ceiling is not
        // checked here.
        if (parser.isSet(seconds)) {
            QString problem;
            const std::optional<double> parsed = durationOf(parser.value(seconds), &problem);
            if (!parsed)
                return usageError(problem);
            length = *parsed;
        }
        // The symbol is an empty string when --symbol is not given, and its name is not checked
        // here.
        return call(QStringLiteral("ShowPeek"), {parser.value(symbol), rest.first(), length});
    }
    if (action == QLatin1String("timer") || action == QLatin1String("lock-keyboard")) {
        if (const auto problem = takes(1, 1))
            return usageError(*problem);
        // A bare number is minutes for a timer, as the card and the tray count; a keyboard
        // lock lasts seconds to a few minutes, so its bare number is seconds.
        const BareNumber bare = action == QLatin1String("timer") ? BareNumber::minutes : BareNumber::seconds;
        QString problem;
        // "25" becomes 1500 for a timer and 25 for a keyboard lock; "90s" is 90 for either.
        const std::optional<double> length = durationOf(rest.first(), &problem, bare);
        if (!length)
            return usageError(problem);
        return call(action == QLatin1String("timer") ? QStringLiteral("StartTimer")
                                                     : QStringLiteral("LockKeyboard"),
                    {*length});
    }
    if (action == QLatin1String("status")) {
        if (const auto problem = takes(0, 0))
            return usageError(*problem);
        CommandRequest request{CommandRequest::Kind::status, {}, {}, {}, parser.isSet(json)};
        return request;
    }
    if (action == QLatin1String("events")) {
        if (const auto problem = takes(0, 0))
            return usageError(*problem);
        CommandRequest request{CommandRequest::Kind::events, {}, {}, {}, parser.isSet(json)};
        // Only given options are checked; an unset one stays empty and falls to the default
        // window.
        for (const QCommandLineOption& option : {from, to}) {
            if (!parser.isSet(option))
                continue;
            // Whether the text names a moment does not depend on when it is read.
            const QString text = parser.value(option);
            // Passing 0 as now only tests the form of the text; the result is thrown away.
            if (!CalendarEvents::parseMoment(text, 0))
                return usageError(QStringLiteral("--%1 \"%2\" is not a moment; use now, today, tomorrow, "
                                                 "2030-01-14, 2030-01-14T09:00 or @seconds")
                                      .arg(option.names().first(), text.left(64)));
        }
        // The raw text is kept rather than the parsed instant, so the moment is read again against
        // the clock when the window is built.
        request.from = parser.value(from);
        request.to = parser.value(to);
        return request;
    }
    // The echoed action is cut to 64 characters, as the moment text is.
    return usageError(QStringLiteral("unknown action \"%1\"; see tobrin --help").arg(action.left(64)));
}
