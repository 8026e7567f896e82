#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Starts an installed Tobrin the way a desktop session would, on a private X server and
# session bus with a throwaway home, and checks what a broken install shows first: the
# panel maps, and the now-playing bridge runs from the install's own folder and reaches
# the session bus (so perl loaded the library).
# Usage: scripts/try-installed.sh PROGRAM BRIDGE_FOLDER
set -euo pipefail

program=${1:?usage: try-installed.sh PROGRAM BRIDGE_FOLDER}
bridge=${2:?usage: try-installed.sh PROGRAM BRIDGE_FOLDER}
limit=${TOBRIN_TRY_SECONDS:-60}

work=$(mktemp -d)
pids=()
xvfb=""
cleanup() {
  local pid
  # The X server is killed outright: one that shuts down in order gives up its lock file
  # before it unlinks its socket, and a server another test starts meanwhile on the same
  # number would lose its socket to it.
  [ -z "$xvfb" ] || kill -KILL "$xvfb" 2>/dev/null || true
  for pid in "${pids[@]}"; do
    kill "$pid" 2>/dev/null || true
  done
  for pid in "${pids[@]}"; do
    wait "$pid" 2>/dev/null || true
  done
  rm -rf "$work"
}
trap cleanup EXIT

fail() {
  echo "try-installed: $*" >&2
  if [ -s "$work/tobrin.log" ]; then
    echo "--- the program's output:" >&2
    tail -n 40 "$work/tobrin.log" >&2
  fi
  exit 1
}

# Polls a condition every tenth of a second until it holds or the time limit passes.
eventually() {
  local tries=$((limit * 10))
  while [ "$tries" -gt 0 ]; do
    "$@" && return 0
    sleep 0.1
    tries=$((tries - 1))
  done
  return 1
}
nonEmpty() { [ -s "$1" ]; }

# Xvfb takes the first free display number and writes it to the descriptor once it listens.
Xvfb -displayfd 3 -screen 0 1512x982x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
xvfb=$!
pids+=($!)
eventually nonEmpty "$work/display" || fail "Xvfb did not start"
display=":$(head -n1 "$work/display")"

dbus-daemon --session --nofork --print-address=3 3>"$work/bus" 2>"$work/bus.log" &
pids+=($!)
eventually nonEmpty "$work/bus" || fail "no private session bus"
bus=$(head -n1 "$work/bus")

mkdir -p "$work/home" "$work/run"
chmod 700 "$work/run"
env -i PATH=/usr/bin:/bin HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" \
  XDG_RUNTIME_DIR="$work/run" DISPLAY="$display" DBUS_SESSION_BUS_ADDRESS="$bus" \
  QT_QPA_PLATFORM=xcb "$program" >"$work/tobrin.log" 2>&1 &
app=$!
pids=("$app" "${pids[@]}")

panelMapped() {
  kill -0 "$app" 2>/dev/null || fail "the program ended"
  local window
  for window in $(DISPLAY="$display" xwininfo -root -children | awk '/"Tobrin"/ { print $1 }'); do
    DISPLAY="$display" xwininfo -id "$window" | grep -q 'Map State: IsViewable' && return 0
  done
  return 1
}
eventually panelMapped || fail "the panel did not map on $display"

bridgePid() {
  ps -o pid=,args= --ppid "$app" | awk -v script="$bridge/nowplaying.pl" \
    '$2 == "/usr/bin/perl" && $3 == script { print $1; exit }'
}
bridgeOnBus() {
  local pid name
  pid=$(bridgePid)
  [ -n "$pid" ] || return 1
  for name in $(DBUS_SESSION_BUS_ADDRESS="$bus" dbus-send --session --print-reply=literal \
    --dest=org.freedesktop.DBus /org/freedesktop/DBus org.freedesktop.DBus.ListNames); do
    case "$name" in :*) ;; *) continue ;; esac
    DBUS_SESSION_BUS_ADDRESS="$bus" dbus-send --session --print-reply=literal \
      --dest=org.freedesktop.DBus /org/freedesktop/DBus org.freedesktop.DBus.GetConnectionUnixProcessID \
      "string:$name" 2>/dev/null | grep -qw "$pid" && return 0
  done
  return 1
}
eventually bridgeOnBus || fail "no bridge \"/usr/bin/perl $bridge/nowplaying.pl\" on the session bus"

echo "try-installed: $program mapped its panel and runs its bridge from $bridge"
