#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Measures the notch window against a bare Qt Widgets window on a private Xvfb
# with a compositing manager: the time to the first frame, CPU time over a
# quiet stretch with nothing live, CPU while the level bars move (a fake MPRIS
# player plays a song on a private session bus), how often the program's
# threads woke, and resident memory. CPU time is the scheduler's own account
# of every thread in nanoseconds: at the idle goal (0.1 % of a core) a minute
# holds only six of the kernel's 1/100 s ticks.
#
# usage: [TOBRIN_PROGRAM=PATH] bench/notch/run.sh [BUILD_DIR] [SECONDS]
# With NOTCH_BENCH_SHOTS set to a folder, a screenshot of the top of the
# screen is saved there after each measurement (needs ImageMagick's import).
# Needs the targets tobrin, tobrinnp, fake-mpris-player, notch-bare-window and
# notch-first-frame built in BUILD_DIR, and Xvfb, xcompmgr and dbus-daemon.
set -euo pipefail

build=$(cd "${1:-build}" && pwd)
seconds=${2:-60}
bin=$build/bin
# TOBRIN_PROGRAM measures another build of the program against the same tools;
# it must sit in BUILD_DIR/bin too, where the program finds its bridge.
program=${TOBRIN_PROGRAM:-$bin/tobrin}
settle=3

source "$(dirname "$0")/../private-session.sh"

# own_ns PID: CPU time of every thread of one process, in nanoseconds.
own_ns() {
    cat /proc/"$1"/task/*/schedstat 2>/dev/null | awk '{sum += $1} END {printf "%d\n", sum}'
}

# all_ns PID: the same for the process and the children it runs now (the bridge).
all_ns() {
    local total=0 pid
    for pid in "$1" $(pgrep -P "$1" || true); do
        total=$((total + $(own_ns "$pid")))
    done
    echo "$total"
}

# wakes PID: how often the threads of one process went to sleep and ran again.
wakes() {
    cat /proc/"$1"/task/*/status 2>/dev/null | awk '/^voluntary_ctxt_switches/ {sum += $2} END {print sum + 0}'
}

# percent NANOSECONDS: the share of one core over the measuring time.
percent() {
    awk -v ns="$1" -v s="$seconds" 'BEGIN {printf "%.3f", ns / (s * 1e7)}'
}

# measure LABEL PROGRAM [ARGUMENTS...]: prints one result row.
measure() {
    local label=$1
    shift
    local probe pid ms before after own_before own_after wakes_before wakes_after rss pss
    probe=$("$bin/notch-first-frame" 756 4 -- "$@" 2>/dev/null || true)
    pid=${probe% *}
    ms=${probe#* }
    pids+=("$pid")
    sleep "$settle"
    before=$(all_ns "$pid")
    own_before=$(own_ns "$pid")
    wakes_before=$(wakes "$pid")
    sleep "$seconds"
    after=$(all_ns "$pid")
    own_after=$(own_ns "$pid")
    wakes_after=$(wakes "$pid")
    if [ -n "${NOTCH_BENCH_SHOTS:-}" ]; then
        import -window root -crop 800x120+356+0 "$NOTCH_BENCH_SHOTS/${label//[^a-z]/-}.png"
    fi
    rss=$(awk '/^VmRSS/ {print $2}' "/proc/$pid/status")
    pss=$(awk '/^Pss:/ {print $2}' "/proc/$pid/smaps_rollup")
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
    printf '%-28s %9s %10s %10s %10s %8s %8s\n' "$label" "$ms" "$(percent $((after - before)))" \
        "$(percent $((own_after - own_before)))" \
        "$(((wakes_after - wakes_before) * 60 / seconds))" "$((rss / 1024))" "$((pss / 1024))"
}

printf 'CPU in %% of one core over %s s (with children: the bridge), wakes per minute of all threads.\n' \
    "$seconds"
printf '%-28s %9s %10s %10s %10s %8s %8s\n' "program" "first ms" "cpu %" "own cpu %" "wakes/min" "RSS MB" \
    "PSS MB"
measure "bare window, idle" "$bin/notch-bare-window"
measure "tobrin, nothing live" "$program"
measure "bare window, bars moving" "$bin/notch-bare-window" --animate

"$bin/fake-mpris-player" --no-commands --status Playing --title "Benchmark song" --artist "Tobrin" \
    --length 3600 >/dev/null &
pids+=($!)
sleep 1
measure "tobrin, song playing" "$program"
