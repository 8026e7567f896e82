// SPDX-License-Identifier: GPL-3.0-or-later
#include "IcsCalendar.h"

#include "platform/OutsideText.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <optional>
#include <set>

#include <QDateTime>
#include <QRegularExpression>

#include <libical/ical.h>

namespace IcsCalendar {

namespace {

struct ComponentDeleter {
    void operator()(icalcomponent* component) const { icalcomponent_free(component); }
};
using ComponentPointer = std::unique_ptr<icalcomponent, ComponentDeleter>;

struct IteratorDeleter {
    void operator()(icalrecur_iterator* iterator) const { icalrecur_iterator_free(iterator); }
};
using IteratorPointer = std::unique_ptr<icalrecur_iterator, IteratorDeleter>;

// libical accepts month 13 or day 32 as a date; neither names a real day.
bool isRealTime(const icaltimetype& time) {
    if (icaltime_is_null_time(time) || !QDate(time.year, time.month, time.day).isValid())
        return false;
    return time.is_date || QTime(time.hour, time.minute, std::min(time.second, 59)).isValid();
}

// A date is the local day it names, from midnight; a time without zone is local wall-clock
// time; a time with a zone is that zone's wall-clock time.
Instant instantOf(const icaltimetype& time) {
    if (time.is_date)
        return static_cast<Instant>(QDate(time.year, time.month, time.day).startOfDay().toSecsSinceEpoch());
    if (!time.zone) {
        const QDateTime local(QDate(time.year, time.month, time.day),
                              QTime(time.hour, time.minute, std::min(time.second, 59)), Qt::LocalTime);
        return static_cast<Instant>(local.toSecsSinceEpoch());
    }
    return static_cast<Instant>(icaltime_as_timet_with_zone(time, time.zone));
}

// The wall-clock time in `like`'s zone (local time when it has none) at an instant.
icaltimetype timeAt(Instant instant, const icaltimetype& like) {
    icaltimetype time;
    if (like.zone) {
        time = icaltime_from_timet_with_zone(static_cast<time_t>(instant), 0, like.zone);
    } else {
        const QDateTime local = QDateTime::fromSecsSinceEpoch(static_cast<qint64>(instant));
        time = icaltime_null_time();
        time.year = local.date().year();
        time.month = local.date().month();
        time.day = local.date().day();
        time.hour = local.time().hour();
        time.minute = local.time().minute();
        time.second = local.time().second();
    }
    time.is_date = like.is_date;
    if (like.is_date)
        time.hour = time.minute = time.second = 0;
    return time;
}

icaltimezone* zoneNamed(icalcomponent* calendar, const char* tzid) {
    if (icaltimezone* own = icalcomponent_get_timezone(calendar, tzid))
        return own;
    if (icaltimezone* builtin = icaltimezone_get_builtin_timezone_from_tzid(tzid))
        return builtin;
    return icaltimezone_get_builtin_timezone(tzid);
}

// The property's date or date-time with its TZID resolved. A zone nobody knows leaves
// the time floating, which is what a calendar program shows for it too.
icaltimetype timeOf(icalproperty* property, icalcomponent* calendar) {
    icalvalue* value = icalproperty_get_value(property);
    if (!value)
        return icaltime_null_time();
    icaltimetype time = icalvalue_get_datetime(value);
    icalparameter* tzid = icalproperty_get_first_parameter(property, ICAL_TZID_PARAMETER);
    if (tzid && !time.is_date && !icaltime_is_utc(time)) {
        if (icaltimezone* zone = zoneNamed(calendar, icalparameter_get_tzid(tzid)))
            time = icaltime_set_timezone(&time, zone);
        else
            time.zone = nullptr;
    }
    return time;
}

std::optional<icaltimetype> timeProperty(icalcomponent* event, icalproperty_kind kind,
                                         icalcomponent* calendar) {
    icalproperty* property = icalcomponent_get_first_property(event, kind);
    if (!property)
        return std::nullopt;
    return timeOf(property, calendar);
}

// The property a libical parse note names: "No value for LOCATION property. …",
// "Can't parse as RECUR value in RRULE property. …".
QString propertyNamedIn(const QString& note) {
    static const QRegularExpression named(QStringLiteral("(?:for|in) ([A-Za-z-]+) property"));
    const QRegularExpressionMatch match = named.match(note);
    return match.hasMatch() ? match.captured(1).toUpper() : QString();
}

// The properties without which an event cannot be placed on the timeline.
enum class Placement { placeable, noStart, noRule, noOccurrence };

QString problemOf(Placement placement) {
    switch (placement) {
    case Placement::placeable:
        break;
    case Placement::noStart:
        return QStringLiteral("an event without a readable start");
    case Placement::noRule:
        return QStringLiteral("a repeating event with a rule that cannot be read");
    case Placement::noOccurrence:
        return QStringLiteral("a changed occurrence that does not say which one it changes");
    }
    return {};
}

// libical drops a property it cannot read and leaves a note in its place. Most such
// properties only describe the event (Google, Exchange and Thunderbird write an empty
// LOCATION:, DESCRIPTION: or CLASS: on almost every event), so the event stands without
// them. Without its start, its rule or the occurrence it changes it cannot be placed.
Placement placementOf(icalcomponent* event) {
    for (icalproperty* note = icalcomponent_get_first_property(event, ICAL_XLICERROR_PROPERTY); note;
         note = icalcomponent_get_next_property(event, ICAL_XLICERROR_PROPERTY)) {
        icalparameter* type = icalproperty_get_first_parameter(note, ICAL_XLICERRORTYPE_PARAMETER);
        if (!type || icalparameter_get_xlicerrortype(type) != ICAL_XLICERRORTYPE_VALUEPARSEERROR)
            continue;
        const QString text = QString::fromUtf8(icalproperty_get_xlicerror(note));
        const QString property = propertyNamedIn(text);
        if (property == QLatin1String("DTSTART"))
            return Placement::noStart;
        // An empty RRULE: (holiday feeds write one on every event) repeats nothing; a rule
        // written but unreadable would place the event on its first day only.
        if (property == QLatin1String("RRULE") && !text.startsWith(QLatin1String("No value")))
            return Placement::noRule;
        if (property == QLatin1String("RECURRENCE-ID"))
            return Placement::noOccurrence;
    }
    return Placement::placeable;
}

// Of two versions of the same event, the one its organiser changed last: the higher
// SEQUENCE, then the later DTSTAMP; the first written when nothing tells them apart.
bool isNewer(icalcomponent* candidate, icalcomponent* current) {
    const int candidateSequence = icalcomponent_get_sequence(candidate);
    const int currentSequence = icalcomponent_get_sequence(current);
    if (candidateSequence != currentSequence)
        return candidateSequence > currentSequence;
    const icaltimetype candidateStamp = icalcomponent_get_dtstamp(candidate);
    const icaltimetype currentStamp = icalcomponent_get_dtstamp(current);
    if (icaltime_is_null_time(candidateStamp) || icaltime_is_null_time(currentStamp))
        return false;
    return icaltime_compare(candidateStamp, currentStamp) > 0;
}

bool isCancelled(icalcomponent* event) {
    return icalcomponent_get_status(event) == ICAL_STATUS_CANCELLED;
}

QString textOf(const char* text) {
    return text ? QString::fromUtf8(text) : QString();
}

// One event as written: its first start and how long each occurrence lasts.
struct Shape {
    icaltimetype start;
    bool allDay = false;
    // Whole days for all-day events (their end is a date, not 23:59:59), seconds otherwise.
    long length = 0;
};

std::optional<Shape> shapeOf(icalcomponent* event, icalcomponent* calendar, QString& problem) {
    const std::optional<icaltimetype> start = timeProperty(event, ICAL_DTSTART_PROPERTY, calendar);
    if (!start || !isRealTime(*start)) {
        problem = QStringLiteral("an event without a readable start");
        return std::nullopt;
    }
    Shape shape{*start, start->is_date != 0, 0};
    // An end that names no real day is read like a missing one: the start still places the event.
    std::optional<icaltimetype> end = timeProperty(event, ICAL_DTEND_PROPERTY, calendar);
    if (end && !isRealTime(*end))
        end.reset();
    if (shape.allDay) {
        const QDate first(start->year, start->month, start->day);
        long days = 1;
        if (end) {
            days = first.daysTo(QDate(end->year, end->month, end->day));
        } else if (icalproperty* duration = icalcomponent_get_first_property(event, ICAL_DURATION_PROPERTY)) {
            days = icaldurationtype_as_int(icalproperty_get_duration(duration)) / 86400;
        }
        shape.length = std::max(1L, days);
        return shape;
    }
    if (end) {
        shape.length = static_cast<long>(instantOf(*end) - instantOf(*start));
    } else if (icalproperty* duration = icalcomponent_get_first_property(event, ICAL_DURATION_PROPERTY)) {
        shape.length = icaldurationtype_as_int(icalproperty_get_duration(duration));
    }
    shape.length = std::max(0L, shape.length);
    return shape;
}

struct Occurrence {
    Instant start;
    Instant end;
};

Occurrence occurrenceAt(const icaltimetype& start, const Shape& shape) {
    const Instant begin = instantOf(start);
    if (!shape.allDay)
        return {begin, begin + static_cast<double>(shape.length)};
    const QDate first(start.year, start.month, start.day);
    return {begin, static_cast<Instant>(first.addDays(shape.length).startOfDay().toSecsSinceEpoch())};
}

bool listed(const short* values) {
    return values[0] != ICAL_RECURRENCE_ARRAY_MAX;
}

// Whether libical can follow a rule in bounded time. It walks a rule one step of its
// frequency at a time until the parts that narrow the days match, for centuries if they
// never do: minutely every 30 February takes minutes of one thread for one call. Such
// parts (and a numbered weekday, which a rule finer than monthly may not have) are refused
// for rules that repeat within a day, where no calendar program writes them.
bool followable(const icalrecurrencetype& rule) {
    for (int i = 0; i < ICAL_BY_DAY_SIZE && rule.by_day[i] != ICAL_RECURRENCE_ARRAY_MAX; ++i) {
        if (icalrecurrencetype_day_position(rule.by_day[i]) != 0 && rule.freq != ICAL_MONTHLY_RECURRENCE &&
            rule.freq != ICAL_YEARLY_RECURRENCE)
            return false;
    }
    const bool withinADay = rule.freq == ICAL_SECONDLY_RECURRENCE || rule.freq == ICAL_MINUTELY_RECURRENCE ||
                            rule.freq == ICAL_HOURLY_RECURRENCE;
    return !withinADay || !(listed(rule.by_month_day) || listed(rule.by_year_day) ||
                            listed(rule.by_week_no) || listed(rule.by_month) || listed(rule.by_set_pos));
}

// A zone's observances change a few times a year at most, and libical expands their rules
// over decades at the first time it converts. A zone rule that repeats more often than
// monthly, or that cannot be followed in bounded time, is dropped before that: its
// observance then holds from its own start, as one without a rule does.
void dropRulesZonesCannotHave(icalcomponent* component) {
    const bool zone = icalcomponent_isa(component) == ICAL_XSTANDARD_COMPONENT ||
                      icalcomponent_isa(component) == ICAL_XDAYLIGHT_COMPONENT;
    if (zone) {
        std::vector<icalproperty*> dropped;
        for (icalproperty* rule = icalcomponent_get_first_property(component, ICAL_RRULE_PROPERTY); rule;
             rule = icalcomponent_get_next_property(component, ICAL_RRULE_PROPERTY)) {
            const icalrecurrencetype recurrence = icalproperty_get_rrule(rule);
            if ((recurrence.freq != ICAL_YEARLY_RECURRENCE && recurrence.freq != ICAL_MONTHLY_RECURRENCE) ||
                !followable(recurrence))
                dropped.push_back(rule);
        }
        for (icalproperty* rule : dropped) {
            icalcomponent_remove_property(component, rule);
            icalproperty_free(rule);
        }
        return;
    }
    for (icalcomponent* inner = icalcomponent_get_first_component(component, ICAL_ANY_COMPONENT); inner;
         inner = icalcomponent_get_next_component(component, ICAL_ANY_COMPONENT))
        dropRulesZonesCannotHave(inner);
}

bool overlaps(const Occurrence& occurrence, Instant from, Instant to) {
    return occurrence.start < to && (occurrence.end > from || occurrence.start >= from);
}

// Every start of a repeating event, as instants, up to the window's end; the master's
// own start counts as the first. Empty with a problem when the rule cannot be followed
// within the limits.
std::optional<std::vector<icaltimetype>> startsOf(icalcomponent* event, icalcomponent* calendar,
                                                  const Shape& shape, Instant from, Instant to, long& steps,
                                                  const Limits& limits, QString& problem) {
    std::vector<icaltimetype> starts{shape.start};
    const Instant earliest = from - (shape.allDay ? shape.length * 86400.0 + 86400.0 : shape.length);
    for (icalproperty* rule = icalcomponent_get_first_property(event, ICAL_RRULE_PROPERTY); rule;
         rule = icalcomponent_get_next_property(event, ICAL_RRULE_PROPERTY)) {
        const icalrecurrencetype recurrence = icalproperty_get_rrule(rule);
        IteratorPointer iterator(followable(recurrence) ? icalrecur_iterator_new(recurrence, shape.start)
                                                        : nullptr);
        if (!iterator) {
            problem = QStringLiteral("a repeating event with a rule that cannot be followed");
            return std::nullopt;
        }
        // Walking a daily rule from years back costs thousands of steps; without a COUNT
        // nothing before the window matters, so the walk can start there. libical loses
        // the phase of an hourly or finer INTERVAL when it jumps, so those still walk.
        const bool daysApart =
            recurrence.freq == ICAL_DAILY_RECURRENCE || recurrence.freq == ICAL_WEEKLY_RECURRENCE ||
            recurrence.freq == ICAL_MONTHLY_RECURRENCE || recurrence.freq == ICAL_YEARLY_RECURRENCE;
        if (limits.jumpAhead && daysApart && recurrence.count == 0 && earliest > instantOf(shape.start))
            icalrecur_iterator_set_start(iterator.get(), timeAt(earliest, shape.start));
        long taken = 0;
        int inWindow = 0;
        for (icaltimetype next = icalrecur_iterator_next(iterator.get()); !icaltime_is_null_time(next);
             next = icalrecur_iterator_next(iterator.get())) {
            if (++taken > limits.stepsPerEvent || --steps < 0) {
                problem = QStringLiteral("a repeating event too dense to expand");
                return std::nullopt;
            }
            next.zone = shape.start.zone;
            next.is_date = shape.start.is_date;
            const Instant at = instantOf(next);
            if (at >= to)
                break;
            if (at < earliest)
                continue;
            if (++inWindow > limits.occurrencesPerEvent) {
                problem = QStringLiteral("a repeating event with too many occurrences");
                return std::nullopt;
            }
            starts.push_back(next);
        }
    }
    for (icalproperty* extra = icalcomponent_get_first_property(event, ICAL_RDATE_PROPERTY); extra;
         extra = icalcomponent_get_next_property(event, ICAL_RDATE_PROPERTY)) {
        const icaldatetimeperiodtype value = icalproperty_get_rdate(extra);
        icaltimetype time = icaltime_is_null_time(value.time) ? value.period.start : value.time;
        if (!isRealTime(time))
            continue;
        if (!icaltime_is_utc(time)) {
            icalparameter* tzid = icalproperty_get_first_parameter(extra, ICAL_TZID_PARAMETER);
            time.zone = tzid ? zoneNamed(calendar, icalparameter_get_tzid(tzid)) : shape.start.zone;
        }
        time.is_date = shape.start.is_date;
        starts.push_back(time);
        if (static_cast<int>(starts.size()) > limits.occurrencesPerEvent + 1) {
            problem = QStringLiteral("a repeating event with too many occurrences");
            return std::nullopt;
        }
    }
    return starts;
}

// Dates and instants the event's EXDATEs take out.
struct Exclusions {
    std::set<Instant> instants;
    std::set<QDate> dates;

    bool excludes(const icaltimetype& start) const {
        if (start.is_date)
            return dates.contains(QDate(start.year, start.month, start.day));
        return instants.contains(instantOf(start)) ||
               dates.contains(QDate(start.year, start.month, start.day));
    }
};

Exclusions exclusionsOf(icalcomponent* event, icalcomponent* calendar, const Shape& shape) {
    Exclusions exclusions;
    for (icalproperty* excluded = icalcomponent_get_first_property(event, ICAL_EXDATE_PROPERTY); excluded;
         excluded = icalcomponent_get_next_property(event, ICAL_EXDATE_PROPERTY)) {
        icaltimetype time = timeOf(excluded, calendar);
        if (!isRealTime(time))
            continue;
        if (time.is_date) {
            exclusions.dates.insert(QDate(time.year, time.month, time.day));
            continue;
        }
        if (!time.zone && !icalproperty_get_first_parameter(excluded, ICAL_TZID_PARAMETER))
            time.zone = shape.start.zone;
        exclusions.instants.insert(instantOf(time));
    }
    return exclusions;
}

// Which occurrence a RECURRENCE-ID names: a day, or an instant.
struct OccurrenceKey {
    enum class Kind { day, instant };
    Kind kind;
    qint64 value;

    friend auto operator<=>(const OccurrenceKey&, const OccurrenceKey&) = default;
};

OccurrenceKey dayKey(const icaltimetype& time) {
    return {OccurrenceKey::Kind::day, QDate(time.year, time.month, time.day).toJulianDay()};
}

// An override names its occurrence the way the series' start is written: a date names a
// day, a date-time an instant. All-day series moved by Exchange and others carry a
// date-time at midnight instead; its day, read in its own zone, is the day it names,
// wherever the reader is.
std::optional<OccurrenceKey> occurrenceKeyOf(icalcomponent* event, icalcomponent* calendar,
                                             const std::optional<Shape>& master) {
    icalproperty* property = icalcomponent_get_first_property(event, ICAL_RECURRENCEID_PROPERTY);
    if (!property)
        return std::nullopt;
    icaltimetype time = timeOf(property, calendar);
    if (!isRealTime(time))
        return std::nullopt;
    if (time.is_date || (master && master->allDay))
        return dayKey(time);
    if (master && !time.zone && !icalproperty_get_first_parameter(property, ICAL_TZID_PARAMETER))
        time.zone = master->start.zone;
    return OccurrenceKey{OccurrenceKey::Kind::instant, static_cast<qint64>(instantOf(time))};
}

// Whether an occurrence of the series is one the overrides replace.
bool isReplaced(const std::set<OccurrenceKey>& replaced, const icaltimetype& start, const Shape& master) {
    if (replaced.contains(dayKey(start)))
        return true;
    return !master.allDay &&
           replaced.contains({OccurrenceKey::Kind::instant, static_cast<qint64>(instantOf(start))});
}

struct Series {
    icalcomponent* master = nullptr;
    std::vector<icalcomponent*> overrides;
};

class Reader {
public:
    Reader(Instant from, Instant to, const QString& color, long& steps, const Limits& limits)
        : m_from(from), m_to(to), m_color(color), m_steps(steps), m_limits(limits) {}

    void readCalendar(icalcomponent* calendar) {
        const QString own = calendarColor(calendar);
        const QString color = own.isEmpty() ? m_color : own;
        m_name = calendarName(calendar);
        std::map<QString, Series> series;
        std::vector<icalcomponent*> loose;
        for (icalcomponent* event = icalcomponent_get_first_component(calendar, ICAL_VEVENT_COMPONENT); event;
             event = icalcomponent_get_next_component(calendar, ICAL_VEVENT_COMPONENT)) {
            // Without the occurrence it changes, a changed occurrence would pass for the series.
            if (placementOf(event) == Placement::noOccurrence) {
                skip(problemOf(Placement::noOccurrence));
                continue;
            }
            const QString uid = textOf(icalcomponent_get_uid(event));
            const bool isOverride = icalcomponent_get_first_property(event, ICAL_RECURRENCEID_PROPERTY);
            if (uid.isEmpty()) {
                loose.push_back(event);
                continue;
            }
            Series& entry = series[uid];
            if (isOverride)
                entry.overrides.push_back(event);
            else if (!entry.master || isNewer(event, entry.master))
                entry.master = event;
        }
        for (icalcomponent* event : loose)
            readSeries(calendar, {event, {}}, color);
        for (const auto& [uid, entry] : series)
            readSeries(calendar, entry, color);
    }

    Result take() { return std::move(m_result); }
    void skip(const QString& why) {
        if (m_result.skipped++ == 0)
            m_result.problem = why;
    }

private:
    static QString calendarName(icalcomponent* calendar) {
        for (icalproperty* property = icalcomponent_get_first_property(calendar, ICAL_X_PROPERTY); property;
             property = icalcomponent_get_next_property(calendar, ICAL_X_PROPERTY)) {
            const char* name = icalproperty_get_x_name(property);
            if (name && qstricmp(name, "X-WR-CALNAME") == 0)
                return textOf(icalproperty_get_value_as_string(property)).trimmed();
        }
        return {};
    }

    static QString calendarColor(icalcomponent* calendar) {
        for (icalproperty* property = icalcomponent_get_first_property(calendar, ICAL_ANY_PROPERTY); property;
             property = icalcomponent_get_next_property(calendar, ICAL_ANY_PROPERTY)) {
            const char* name = icalproperty_get_property_name(property);
            if (name && (qstricmp(name, "COLOR") == 0 || qstricmp(name, "X-APPLE-CALENDAR-COLOR") == 0))
                return normalizedColor(textOf(icalproperty_get_value_as_string(property)));
        }
        return {};
    }

    void add(icalcomponent* event, const Occurrence& occurrence, bool allDay, const QString& color) {
        m_result.events.push_back({textOf(icalcomponent_get_uid(event)),
                                   OutsideText::clean(textOf(icalcomponent_get_summary(event))).trimmed(),
                                   occurrence.start, occurrence.end, allDay, color, m_name});
    }

    void readSeries(icalcomponent* calendar, const Series& entry, const QString& color) {
        std::optional<Shape> masterShape;
        if (entry.master) {
            QString problem;
            if (const Placement placement = placementOf(entry.master); placement != Placement::placeable) {
                skip(problemOf(placement));
                return;
            }
            masterShape = shapeOf(entry.master, calendar, problem);
            if (!masterShape) {
                skip(problem);
                return;
            }
        }
        // An override repeated in the file (an export of an export, a resent invitation)
        // counts once: its newest version.
        std::map<OccurrenceKey, icalcomponent*> overrides;
        for (icalcomponent* moved : entry.overrides) {
            if (const Placement placement = placementOf(moved); placement != Placement::placeable) {
                skip(problemOf(placement));
                continue;
            }
            const std::optional<OccurrenceKey> key = occurrenceKeyOf(moved, calendar, masterShape);
            if (!key) {
                skip(problemOf(Placement::noOccurrence));
                continue;
            }
            const auto [found, added] = overrides.try_emplace(*key, moved);
            if (!added && isNewer(moved, found->second))
                found->second = moved;
        }
        std::set<OccurrenceKey> replaced;
        for (const auto& [key, moved] : overrides) {
            // A cancelled occurrence needs no start of its own to be taken out.
            if (isCancelled(moved)) {
                replaced.insert(key);
                ++m_result.read;
                continue;
            }
            QString problem;
            const std::optional<Shape> shape = shapeOf(moved, calendar, problem);
            if (!shape) {
                skip(problem);
                continue;
            }
            replaced.insert(key);
            ++m_result.read;
            const Occurrence occurrence = occurrenceAt(shape->start, *shape);
            if (overlaps(occurrence, m_from, m_to))
                add(moved, occurrence, shape->allDay, color);
        }
        if (!entry.master)
            return;
        if (isCancelled(entry.master)) {
            ++m_result.read;
            return;
        }

        QString problem;
        const auto starts =
            startsOf(entry.master, calendar, *masterShape, m_from, m_to, m_steps, m_limits, problem);
        if (!starts) {
            skip(problem);
            return;
        }
        ++m_result.read;
        const Exclusions exclusions = exclusionsOf(entry.master, calendar, *masterShape);
        std::set<Instant> seen;
        for (const icaltimetype& start : *starts) {
            const Occurrence occurrence = occurrenceAt(start, *masterShape);
            if (!seen.insert(occurrence.start).second || isReplaced(replaced, start, *masterShape) ||
                exclusions.excludes(start))
                continue;
            if (overlaps(occurrence, m_from, m_to))
                add(entry.master, occurrence, masterShape->allDay, color);
        }
    }

    Instant m_from;
    Instant m_to;
    QString m_color;
    long& m_steps;
    const Limits& m_limits;
    QString m_name;
    Result m_result;
};

// A file cut off in the middle still has its complete events: close the calendar after the
// last complete one and count what was cut off.
QByteArray closeTruncated(const QByteArray& text, int& cutOff) {
    cutOff = 0;
    static const QRegularExpression endOfCalendar(QStringLiteral("^END:VCALENDAR\\s*$"),
                                                  QRegularExpression::MultilineOption |
                                                      QRegularExpression::CaseInsensitiveOption);
    const QString asText = QString::fromUtf8(text);
    const qsizetype lastBegin =
        asText.lastIndexOf(QStringLiteral("BEGIN:VCALENDAR"), -1, Qt::CaseInsensitive);
    if (lastBegin < 0 || asText.indexOf(endOfCalendar, lastBegin) >= 0)
        return text;
    static const QRegularExpression endOfChild(
        QStringLiteral("^END:(VEVENT|VTIMEZONE|VTODO|VJOURNAL|VFREEBUSY)[ \\t]*\\r?$"),
        QRegularExpression::MultilineOption | QRegularExpression::CaseInsensitiveOption);
    qsizetype keep = lastBegin;
    QRegularExpressionMatchIterator matches = endOfChild.globalMatch(asText, lastBegin);
    while (matches.hasNext()) {
        const QRegularExpressionMatch match = matches.next();
        keep = match.capturedEnd();
    }
    if (keep == lastBegin) {
        keep = asText.indexOf(QLatin1Char('\n'), lastBegin);
        keep = keep < 0 ? asText.size() : keep;
    }
    if (asText.indexOf(QStringLiteral("BEGIN:VEVENT"), keep, Qt::CaseInsensitive) >= 0)
        cutOff = 1;
    return asText.left(keep).toUtf8() + "\r\nEND:VCALENDAR\r\n";
}

// How deep components nest, counted the way libical's parser reads the lines (folded lines
// joined, the name up to the first ';' or ':', in any case), without parsing. The count stops
// once it passes `deepest`.
int nestingDepth(QByteArrayView text, int deepest) {
    int depth = 0;
    int deepestSeen = 0;
    QByteArray name;
    bool nameComplete = false;
    const auto endOfLine = [&] {
        const QByteArray trimmed = name.trimmed();
        if (qstricmp(trimmed.constData(), "BEGIN") == 0)
            deepestSeen = std::max(deepestSeen, ++depth);
        else if (qstricmp(trimmed.constData(), "END") == 0)
            depth = std::max(0, depth - 1);
        name.clear();
        nameComplete = false;
    };
    for (qsizetype start = 0; start < text.size() && deepestSeen <= deepest;) {
        qsizetype end = text.indexOf('\n', start);
        if (end < 0)
            end = text.size();
        QByteArrayView line = text.sliced(start, end - start);
        if (line.endsWith('\r'))
            line.chop(1);
        const bool folded = start > 0 && !line.isEmpty() && (line.front() == ' ' || line.front() == '\t');
        if (folded)
            line = line.sliced(1);
        else
            endOfLine();
        for (qsizetype i = 0; i < line.size() && !nameComplete; ++i) {
            if (line[i] == ';' || line[i] == ':')
                nameComplete = true;
            else
                name += line[i];
        }
        start = end + 1;
    }
    endOfLine();
    return deepestSeen;
}

} // namespace

QString normalizedColor(const QString& text) {
    const QString trimmed = text.trimmed();
    static const QRegularExpression withAlpha(QStringLiteral("^#[0-9a-fA-F]{8}$"));
    if (withAlpha.match(trimmed).hasMatch())
        return trimmed.left(7);
    return trimmed;
}

Result occurrences(const QByteArray& text, Instant from, Instant to, const QString& color, long& steps,
                   const Limits& limits) {
    if (nestingDepth(text, limits.deepestNesting) > limits.deepestNesting) {
        Result refused;
        refused.refused = true;
        refused.problem = QStringLiteral("components nested more than %1 deep").arg(limits.deepestNesting);
        return refused;
    }
    int cutOff = 0;
    const QByteArray complete = closeTruncated(text, cutOff);
    // The parser reads up to the first NUL; QByteArray always ends in one.
    ComponentPointer root(icalparser_parse_string(complete.constData()));
    if (root)
        dropRulesZonesCannotHave(root.get());
    Reader reader(from, to, color, steps, limits);
    if (cutOff)
        reader.skip(QStringLiteral("an event cut off at the end of the file"));
    if (!root) {
        if (complete.trimmed().isEmpty())
            return reader.take();
        reader.skip(QStringLiteral("no calendar in the file"));
        return reader.take();
    }
    if (icalcomponent_isa(root.get()) == ICAL_VCALENDAR_COMPONENT) {
        reader.readCalendar(root.get());
        return reader.take();
    }
    for (icalcomponent* calendar = icalcomponent_get_first_component(root.get(), ICAL_VCALENDAR_COMPONENT);
         calendar; calendar = icalcomponent_get_next_component(root.get(), ICAL_VCALENDAR_COMPONENT))
        reader.readCalendar(calendar);
    return reader.take();
}

} // namespace IcsCalendar
