# SPDX-License-Identifier: GPL-3.0-or-later
# Sourced by the benchmark scripts: a private Xvfb with a compositing manager,
# a private session bus and settings folders of their own, all ended on exit.
# Sets work (a scratch folder), pids (what to end) and DISPLAY,
# DBUS_SESSION_BUS_ADDRESS, HOME, XDG_CONFIG_HOME and XDG_RUNTIME_DIR.

work=$(mktemp -d)
pids=()

cleanup() {
    for pid in "${pids[@]}"; do
        kill "$pid" 2>/dev/null || true
    done
    rm -rf "$work"
}
trap cleanup EXIT
trap "exit 1" INT TERM

# Xvfb picks a free display itself and tells us which.
Xvfb -displayfd 3 -nolisten tcp -screen 0 1512x982x24 -wr 3>"$work/display" 2>/dev/null &
pids+=($!)
for _ in $(seq 100); do
    [ -s "$work/display" ] && break
    sleep 0.05
done
export DISPLAY=":$(cat "$work/display")"
xcompmgr 2>/dev/null &
pids+=($!)
# Let it paint the root once; a probe needs a pixel that is not black yet.
sleep 1

# Nothing of the user's session is touched.
mkdir -p "$work/config/tobrin" "$work/run" && chmod 700 "$work/run"
export HOME=$work XDG_CONFIG_HOME=$work/config XDG_RUNTIME_DIR=$work/run
# Files, not a pipe: the forked daemon keeps its standard output open.
dbus-daemon --session --fork --print-address=3 --print-pid=4 3>"$work/bus" 4>"$work/bus.pid"
pids+=("$(cat "$work/bus.pid")")
DBUS_SESSION_BUS_ADDRESS=$(cat "$work/bus")
export DBUS_SESSION_BUS_ADDRESS

own_ticks() { # user + system clock ticks of one process
    awk '{print $14 + $15}' "/proc/$1/stat" 2>/dev/null || echo 0
}
