#!/usr/bin/env bash
# Measures the notch window against a bare Qt Widgets window on a private Xvfb
# with a compositing manager: the time to the first frame, CPU ticks over a
# quiet stretch with nothing live, CPU while the level bars move (a fake MPRIS
# player plays a song on a private session bus), and resident memory.
#
# usage: bench/notch/run.sh [BUILD_DIR] [SECONDS]
# With NOTCH_BENCH_SHOTS set to a folder, a screenshot of the top of the
# screen is saved there after each measurement (needs ImageMagick's import).
# Needs the targets tobrin, tobrinnp, fake-mpris-player, notch-bare-window and
# notch-first-frame built in BUILD_DIR, and Xvfb, xcompmgr and dbus-daemon.
set -euo pipefail

build=$(cd "${1:-build}" && pwd)
seconds=${2:-60}
bin=$build/bin
settle=3

source "$(dirname "$0")/../private-session.sh"

ticks() { # the same for a process and the children it runs now (the bridge)
    local total=0 pid
    for pid in "$1" $(pgrep -P "$1" || true); do
        total=$((total + $(own_ticks "$pid")))
    done
    echo "$total"
}

# measure LABEL PROGRAM [ARGUMENTS...]: prints one result row.
measure() {
    local label=$1
    shift
    local probe pid ms before after own_before own_after rss pss
    probe=$("$bin/notch-first-frame" 756 4 -- "$@" 2>/dev/null || true)
    pid=${probe% *}
    ms=${probe#* }
    pids+=("$pid")
    sleep "$settle"
    before=$(ticks "$pid")
    own_before=$(own_ticks "$pid")
    sleep "$seconds"
    after=$(ticks "$pid")
    own_after=$(own_ticks "$pid")
    if [ -n "${NOTCH_BENCH_SHOTS:-}" ]; then
        import -window root -crop 800x120+356+0 "$NOTCH_BENCH_SHOTS/${label//[^a-z]/-}.png"
    fi
    rss=$(awk '/^VmRSS/ {print $2}' "/proc/$pid/status")
    pss=$(awk '/^Pss:/ {print $2}' "/proc/$pid/smaps_rollup")
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
    printf '%-28s %10s %12s %10s %10s %10s\n' "$label" "$ms" "$((after - before))" "$((own_after - own_before))" \
        "$((rss / 1024))" "$((pss / 1024))"
}

printf 'Ticks are 1/%s s over %s s.\n' "$(getconf CLK_TCK)" "$seconds"
printf '%-28s %10s %12s %10s %10s %10s\n' "program" "first ms" "cpu ticks" "own ticks" "RSS MB" "PSS MB"
measure "bare window, idle" "$bin/notch-bare-window"
measure "tobrin, nothing live" "$bin/tobrin"
measure "bare window, bars moving" "$bin/notch-bare-window" --animate

"$bin/fake-mpris-player" --no-commands --status Playing --title "Benchmark song" --artist "Tobrin" \
    --length 3600 >/dev/null &
pids+=($!)
sleep 1
measure "tobrin, song playing" "$bin/tobrin"
