#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the test programs whose code runs on more than one thread with ThreadSanitizer in its
# own folder (build-tsan; TOBRIN_TSAN_BUILD_DIR overrides) and runs them: the bridge reader
# thread (nowplaying), the calendar workers beside the calendar data server on the main thread
# (calendar), the camera thread (mirror) and the network replies parsed off the main thread
# (lyrics, update). A data race in any of them fails the run.
# Qt and the field libraries are not built with ThreadSanitizer, so it cannot see their own
# locks; scripts/tsan.supp lists what that leaves behind, each entry with its reason.
# Usage: scripts/test-tsan.sh [ctest arguments, e.g. -R Calendar]
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
scripts/deps.sh
build=${TOBRIN_TSAN_BUILD_DIR:-build-tsan}

flags="-O1 -g -fsanitize=thread -fno-omit-frame-pointer"
# The library perl loads stays uninstrumented: the sanitizer's runtime must be in the program
# itself, and perl has none. The bridge is one thread; its tests in build-asan cover it.
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_FLAGS_RELWITHDEBINFO="$flags -DNDEBUG" -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="$flags -DNDEBUG" \
  -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=thread" -DTOBRIN_BRIDGE_LIBRARY_UNSANITIZED=ON \
  -DTOBRIN_BUILD_BENCH=OFF >/dev/null
programs=(tobrin_nowplaying_tests tobrin_calendar_tests tobrin_mirror_tests tobrin_lyrics_tests tobrin_update_tests)
cmake --build "$build" -j2 --target "${programs[@]}"

cd "$build"
unset DBUS_SESSION_BUS_ADDRESS DISPLAY WAYLAND_DISPLAY
export QT_QPA_PLATFORM=offscreen
reports="$PWD/sanitizer-reports"
rm -rf "$reports"
mkdir -p "$reports"
# die_after_fork=0: the tests start real child processes from a program that already has threads.
export TSAN_OPTIONS="suppressions=$root/scripts/tsan.supp:halt_on_error=0:second_deadlock_stack=1:die_after_fork=0:log_path=$reports/tsan:log_exe_name=1"
status=0
for program in "${programs[@]}"; do
  echo "=== $program"
  bin/"$program" "$@" || status=$?
done

if [ -n "$(ls -A "$reports")" ]; then
  for report in "$reports"/*; do
    echo "=== $report"
    cat "$report"
  done
  echo "ThreadSanitizer reports above (kept in $reports)." >&2
  [ "$status" -ne 0 ] || status=1
fi
exit "$status"
