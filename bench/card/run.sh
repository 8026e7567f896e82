#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Measures the open card on a private Xvfb with a compositing manager, beside
# the bare Qt window of bench/notch:
#  - open latency: from the pointer landing on the notch to the first frame of
#    the opening card on screen, less the hover delay (0.09 s); the closed
#    notch learns of the pointer from its window's enter event;
#  - CPU while the card stays open on a playing song with timed lyrics: on the
#    home tab (the current line's 0.25 s tick, the progress row's 0.5 s
#    refresh) and on the lyrics tab (the timed lines' 0.25 s tick), against
#    the bare window repainting level bars at their rate.
#
# usage: [TOBRIN_PROGRAM=PATH] bench/card/run.sh [BUILD_DIR] [SECONDS] [OPENINGS]
# Needs the targets tobrin, tobrinnp, fake-mpris-player, notch-bare-window,
# notch-first-frame and card-lyrics-stand-in built in BUILD_DIR, and Xvfb,
# xcompmgr, xdotool and dbus-daemon.
set -euo pipefail

build=$(cd "${1:-build}" && pwd)
seconds=${2:-30}
openings=${3:-10}
bin=$build/bin
# TOBRIN_PROGRAM measures another build of the program against the same tools;
# it must sit in BUILD_DIR/bin too, where the program finds its bridge.
program=${TOBRIN_PROGRAM:-$bin/tobrin}
hover_ms=90

source "$(dirname "$0")/../private-session.sh"

# Timed lyrics from a loopback stand-in, switched on in the settings.
"$bin/card-lyrics-stand-in" >"$work/lyrics" &
pids+=($!)
for _ in $(seq 100); do
    [ -s "$work/lyrics" ] && break
    sleep 0.05
done
TOBRIN_LRCLIB_URL=$(cat "$work/lyrics")
export TOBRIN_LRCLIB_URL
printf '[General]\nlyricsOn=true\n' >"$work/config/tobrin/tobrin.conf"

"$bin/fake-mpris-player" --no-commands --status Playing --title "Harbour Lights" \
    --artist "The Lantern Choir" --length 600 >/dev/null &
pids+=($!)
sleep 1

# cpu PID: own clock ticks of the process over the measuring time.
cpu() {
    local before after
    before=$(own_ticks "$1")
    sleep "$seconds"
    after=$(own_ticks "$1")
    echo $((after - before))
}

probe=$("$bin/notch-first-frame" 756 4 -- "$bin/notch-bare-window" --animate 2>/dev/null)
bare=${probe% *}
pids+=("$bare")
sleep 3
bare_ticks=$(cpu "$bare")
kill "$bare" && wait "$bare" 2>/dev/null || true

probe=$("$bin/notch-first-frame" 756 4 -- "$program" 2>/dev/null)
tobrin=${probe% *}
pids+=("$tobrin")
sleep 3

# The closed notch is 24 high here; (756, 27) turns black with the first
# frame of the opening shape (6 points taller), while a pixel further down
# would time how far the spring has moved by then. The probe warps the pointer
# itself: timed through xdotool, the figure held xdotool's own start-up.
latencies=()
for _ in $(seq "$openings"); do
    xdotool mousemove 200 700
    sleep 1.5
    probe=$("$bin/notch-first-frame" 756 27 --warp 756 8 2>/dev/null || echo "0 -1")
    ms=${probe#* }
    [ "$ms" -ge 0 ] && latencies+=($((ms - hover_ms)))
done
sorted=$(printf '%s\n' "${latencies[@]}" | sort -n)
median=$(echo "$sorted" | awk '{a[NR]=$1} END {print a[int((NR + 1) / 2)]}')
worst=$(echo "$sorted" | tail -1)

# Open and resting on the home tab, then on the lyrics tab (its button is the
# second of the tab bar: card left 436, 18 in, 29 apart).
xdotool mousemove 756 8
sleep 2
home_ticks=$(cpu "$tobrin")
xdotool mousemove 496 15 click 1
sleep 1
lyrics_ticks=$(cpu "$tobrin")

printf 'Ticks are 1/%s s over %s s.\n' "$(getconf CLK_TCK)" "$seconds"
printf 'open latency after the hover delay: median %s ms, worst %s ms over %s openings (goal 33 ms)\n' \
    "$median" "$worst" "${#latencies[@]}"
printf 'each opening, sorted (ms): %s\n' "$(echo $sorted)"
printf '%-36s %10s\n' "program" "cpu ticks"
printf '%-36s %10s\n' "bare window, bars moving" "$bare_ticks"
printf '%-36s %10s\n' "tobrin, card open on home" "$home_ticks"
printf '%-36s %10s\n' "tobrin, card open on lyrics" "$lyrics_ticks"
printf 'goal: each open-card figure at most twice the bare window (%s)\n' "$((2 * bare_ticks))"
