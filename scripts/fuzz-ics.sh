#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the iCalendar reader's fuzz target with clang's libFuzzer and AddressSanitizer
# and runs it for a bounded time (default 60 s; FUZZ_SECONDS overrides).
# Usage: scripts/fuzz-ics.sh [work-dir]
set -euo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"
work="${1:-$root/build-fuzz}"
seconds="${FUZZ_SECONDS:-60}"
mkdir -p "$work/ics-corpus" "$work/ics-artifacts"

flags=$(pkg-config --cflags --libs Qt6Core libical)
clang++ -std=c++20 -O1 -g -fPIC -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined \
  -I"$root/src" \
  "$root/tools/fuzz/IcsFuzz.cpp" "$root/src/platform/linux/IcsCalendar.cpp" \
  $flags -o "$work/ics-fuzz"

# Seeds with the shapes real calendars have: zones, rules, overrides, all-day dates.
cat > "$work/ics-corpus/seed-rules.ics" <<'ICS'
BEGIN:VCALENDAR
VERSION:2.0
X-APPLE-CALENDAR-COLOR:#FF2968FF
BEGIN:VTIMEZONE
TZID:Test/Zone
BEGIN:STANDARD
TZOFFSETFROM:+0200
TZOFFSETTO:+0100
DTSTART:19701025T030000
RRULE:FREQ=YEARLY;BYMONTH=10;BYDAY=-1SU
END:STANDARD
BEGIN:DAYLIGHT
TZOFFSETFROM:+0100
TZOFFSETTO:+0200
DTSTART:19700329T020000
RRULE:FREQ=YEARLY;BYMONTH=3;BYDAY=-1SU
END:DAYLIGHT
END:VTIMEZONE
BEGIN:VEVENT
UID:a
DTSTART;TZID=Test/Zone:20260303T100000
DTEND;TZID=Test/Zone:20260303T110000
RRULE:FREQ=WEEKLY;BYDAY=TU,WE;UNTIL=20270101T000000Z
EXDATE;TZID=Test/Zone:20260311T100000
RDATE:20260311T150000Z
SUMMARY:Weekly
END:VEVENT
BEGIN:VEVENT
UID:a
RECURRENCE-ID;TZID=Test/Zone:20260310T100000
DTSTART;TZID=Test/Zone:20260310T120000
DURATION:PT45M
SUMMARY:Moved
END:VEVENT
BEGIN:VEVENT
UID:b
DTSTART;VALUE=DATE:20260311
DTEND;VALUE=DATE:20260312
RRULE:FREQ=YEARLY
SUMMARY:All day
END:VEVENT
END:VCALENDAR
ICS
printf 'BEGIN:VCALENDAR\nBEGIN:VEVENT\nDTSTART:20260310T000000Z\nRRULE:FREQ=MINUTELY;COUNT=100000\nEND:VEVENT\nBEGIN:VEVENT\nDTSTART:2026' \
  > "$work/ics-corpus/seed-cut.ics"

"$work/ics-fuzz" -max_total_time="$seconds" -max_len=8192 -timeout=10 -print_final_stats=1 \
  -artifact_prefix="$work/ics-artifacts/" "$work/ics-corpus"
