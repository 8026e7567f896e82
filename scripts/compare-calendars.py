#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Compares the events Tobrin reads from iCalendar files with an independent reader.

For every .ics file of a folder (real exports, kept outside the repository), this
runs Tobrin on a private session bus with the files as its calendars, asks it for
the events of a few two-day windows per file (`tobrin events --json`), and asks
python3-icalendar with python3-recurring-ical-events the same. The events starting
in a window are compared by title and local start, under several TZ values.

    scripts/compare-calendars.py [--corpus DIR] [--tobrin build/bin/tobrin] [--zones Z1,Z2,...]

Without the folder, or without the Debian packages python3-icalendar and
python3-recurring-ical-events, it says so and exits 0: it is a tool for a person
with the files at hand, not a step of the test suite.
"""

import argparse
import datetime
import json
import os
import pathlib
import shutil
import subprocess
import sys
import tempfile
import time
import zoneinfo

REPOSITORY = pathlib.Path(__file__).resolve().parent.parent
DEFAULT_CORPUS = REPOSITORY.parent / "shared" / "calendar-corpus"
DEFAULT_ZONES = "America/Chicago,Europe/London,Asia/Tokyo"
# Windows per file: the days its events are written on, thinned out evenly.
WINDOWS_PER_FILE = 16
WINDOW_DAYS = 2


def skip(reason):
    print(f"compare-calendars: skipped: {reason}")
    sys.exit(0)


def load_reference():
    try:
        import icalendar
        import recurring_ical_events
    except ImportError:
        skip("python3-icalendar and python3-recurring-ical-events are not installed (apt-get install them)")
    return icalendar, recurring_ical_events


def anchor_days(calendar):
    """Local days worth looking at: where events and changed occurrences are written to start."""
    days = set()
    for event in calendar.walk("VEVENT"):
        for name in ("DTSTART", "RECURRENCE-ID"):
            value = event.get(name)
            if value is None:
                continue
            moment = value.dt
            day = moment.date() if isinstance(moment, datetime.datetime) else moment
            days.add(day)
            # Repeating events: a few later days too, where the rule alone places them.
            if name == "DTSTART" and event.get("RRULE") is not None:
                for later in (7, 14, 31, 92, 365):
                    days.add(day + datetime.timedelta(days=later))
    ordered = sorted(days)
    if len(ordered) <= WINDOWS_PER_FILE:
        return ordered
    step = len(ordered) / WINDOWS_PER_FILE
    return [ordered[int(i * step)] for i in range(WINDOWS_PER_FILE)]


def reference_events(reader, calendar, start, end, zone):
    found = set()
    for event in reader.of(calendar).between(start, end):
        if str(event.get("STATUS", "")).upper() == "CANCELLED":
            continue
        moment = event["DTSTART"].dt
        title = str(event.get("SUMMARY", "")).strip() or "Event"
        if not isinstance(moment, datetime.datetime):
            local = datetime.datetime.combine(moment, datetime.time(), zone)
            text = moment.isoformat()
        elif moment.tzinfo is None:
            local = moment.replace(tzinfo=zone)
            text = moment.strftime("%Y-%m-%dT%H:%M")
        else:
            local = moment.astimezone(zone)
            text = local.strftime("%Y-%m-%dT%H:%M")
        if start <= local < end:
            found.add((title, text))
    return found


def tobrin_events(records, path, start, end):
    found = set()
    for record in records:
        if os.path.basename(record["file"]) != path.name:
            continue
        begins = datetime.datetime.fromisoformat(record["startText"])
        if not start <= begins < end:
            continue
        text = record["startText"][:10] if record["allDay"] else record["startText"][:16]
        found.add((record["title"], text))
    return found


class RunningTobrin:
    """Tobrin on its own session bus, with its own home and the files as its calendars."""

    def __init__(self, program, files, zone):
        self.home = tempfile.mkdtemp(prefix="tobrin-compare-")
        calendars = pathlib.Path(self.home) / "calendars"
        calendars.mkdir()
        for path in files:
            (calendars / path.name).symlink_to(path.resolve())
        config = pathlib.Path(self.home) / "config" / "tobrin"
        config.mkdir(parents=True)
        (config / "tobrin.conf").write_text(f"[General]\ncalendarAccess=true\ncalendarPaths={calendars}\n")
        runtime = pathlib.Path(self.home) / "run"
        runtime.mkdir(mode=0o700)
        self.bus = subprocess.Popen(["dbus-daemon", "--session", "--nofork", "--print-address=1"],
                                    stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
        address = self.bus.stdout.readline().strip()
        self.environment = {
            "PATH": os.environ.get("PATH", "/usr/bin:/bin"),
            "HOME": self.home,
            "XDG_CONFIG_HOME": str(config.parent),
            "XDG_DATA_HOME": str(pathlib.Path(self.home) / "data"),
            "XDG_RUNTIME_DIR": str(runtime),
            "DBUS_SESSION_BUS_ADDRESS": address,
            "QT_QPA_PLATFORM": "offscreen",
            "TZ": zone,
        }
        self.program = program
        self.process = subprocess.Popen([program], env=self.environment, stdout=subprocess.DEVNULL,
                                        stderr=subprocess.DEVNULL)

    def ask(self, arguments):
        try:
            result = subprocess.run([self.program, *arguments], env=self.environment, capture_output=True,
                                    text=True, timeout=60)
        except (OSError, subprocess.TimeoutExpired) as error:
            return -1, "", str(error)
        return result.returncode, result.stdout, result.stderr

    def wait_until_ready(self):
        deadline = time.monotonic() + 30
        while time.monotonic() < deadline:
            status, output, _ = self.ask(["status", "--json"])
            if status == 0 and json.loads(output).get("calendarFiles"):
                return True
            time.sleep(0.3)
        return False

    def stop(self):
        for process in (self.process, self.bus):
            process.terminate()
            try:
                process.wait(timeout=10)
            except subprocess.TimeoutExpired:
                process.kill()
        shutil.rmtree(self.home, ignore_errors=True)


def compare_zone(program, files, zone_name, reference, verbose):
    icalendar, reader = reference
    os.environ["TZ"] = zone_name
    time.tzset()
    zone = zoneinfo.ZoneInfo(zone_name)
    tobrin = RunningTobrin(program, files, zone_name)
    agreed = windows = events = 0
    differences = []
    try:
        if not tobrin.wait_until_ready():
            print(f"{zone_name}: Tobrin did not start or read no calendar file")
            return 0, 0, 0
        for path in files:
            calendar = icalendar.Calendar.from_ical(path.read_bytes())
            for day in anchor_days(calendar):
                start = datetime.datetime.combine(day, datetime.time(), zone)
                end = datetime.datetime.combine(day + datetime.timedelta(days=WINDOW_DAYS), datetime.time(), zone)
                status, output, error = tobrin.ask(
                    ["events", "--json", "--from", f"@{int(start.timestamp())}", "--to", f"@{int(end.timestamp())}"])
                if status != 0:
                    differences.append((path.name, day, f"tobrin failed: {error.strip()}", set(), set()))
                    windows += 1
                    continue
                ours = tobrin_events(json.loads(output), path, start, end)
                theirs = reference_events(reader, calendar, start, end, zone)
                windows += 1
                events += len(theirs)
                if ours == theirs:
                    agreed += 1
                else:
                    differences.append((path.name, day, "", ours - theirs, theirs - ours))
    finally:
        tobrin.stop()
    print(f"{zone_name}: {agreed} of {windows} windows agree ({events} events in the reference)")
    for name, day, failure, only_ours, only_theirs in differences if verbose else differences[:10]:
        print(f"  {name} {day}: {failure}")
        for title, start in sorted(only_ours):
            print(f"    only Tobrin:    {start} {title}")
        for title, start in sorted(only_theirs):
            print(f"    only reference: {start} {title}")
    return agreed, windows, events


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--corpus", default=os.environ.get("TOBRIN_CALENDAR_CORPUS", str(DEFAULT_CORPUS)))
    parser.add_argument("--tobrin", default=str(REPOSITORY / "build" / "bin" / "tobrin"))
    parser.add_argument("--zones", default=DEFAULT_ZONES)
    parser.add_argument("--verbose", action="store_true", help="print every difference")
    options = parser.parse_args()

    corpus = pathlib.Path(options.corpus)
    files = sorted(corpus.glob("*.ics")) if corpus.is_dir() else []
    if not files:
        skip(f"no calendar files in {corpus}")
    if not os.access(options.tobrin, os.X_OK):
        skip(f"no Tobrin program at {options.tobrin}; build it first")
    if shutil.which("dbus-daemon") is None:
        skip("dbus-daemon is not installed")
    reference = load_reference()

    total_agreed = total_windows = 0
    for zone in options.zones.split(","):
        agreed, windows, _ = compare_zone(options.tobrin, files, zone.strip(), reference, options.verbose)
        total_agreed += agreed
        total_windows += windows
    print(f"all zones: {total_agreed} of {total_windows} windows agree")
    return 0 if total_agreed == total_windows else 1


if __name__ == "__main__":
    sys.exit(main())
