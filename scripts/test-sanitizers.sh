#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds everything with AddressSanitizer and UndefinedBehaviorSanitizer in its own folder
# (build-asan; TOBRIN_ASAN_BUILD_DIR overrides) and runs every test there. Any memory error,
# leak or undefined behaviour in our code fails the test that hit it.
# Not part of CI: on a 2-core machine it takes far longer than the ordinary suite.
# Usage: scripts/test-sanitizers.sh [ctest arguments, e.g. -R Bridge]
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
scripts/deps.sh
build=${TOBRIN_ASAN_BUILD_DIR:-build-asan}

# -O1 keeps the run bearable; frame pointers give whole stacks in the reports, and UB stops
# the process instead of printing and carrying on, so a test cannot pass over it.
flags="-O1 -g -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined"
# The library perl loads is built without ASan (see src/bridge/CMakeLists.txt): perl has no
# ASan runtime, and preloading one into every program the tests start hangs some of them.
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_FLAGS_RELWITHDEBINFO="$flags -DNDEBUG" -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="$flags -DNDEBUG" \
  -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined" \
  -DCMAKE_SHARED_LINKER_FLAGS="-fsanitize=address,undefined" \
  -DTOBRIN_BRIDGE_LIBRARY_WITHOUT_ASAN=ON -DTOBRIN_BUILD_BENCH=OFF >/dev/null
cmake --build "$build" -j2

cd "$build"
# Tests must not reach a desktop session that happens to be around.
unset DBUS_SESSION_BUS_ADDRESS DISPLAY WAYLAND_DISPLAY
export QT_QPA_PLATFORM=offscreen
# Every process writes its reports to a file of its own: a child such as the bridge or a helper
# program can fail where no test reads its error output, and its report must still fail the run.
reports="$PWD/sanitizer-reports"
rm -rf "$reports"
mkdir -p "$reports"
# Whole allocation stacks (not only the frame-pointer walk, which stops at the first system
# library built without frame pointers), so leak suppressions can name the library function.
export ASAN_OPTIONS="detect_leaks=1:detect_odr_violation=1:fast_unwind_on_malloc=0:log_path=$reports/asan:log_exe_name=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1:log_path=$reports/ubsan:log_exe_name=1"
export LSAN_OPTIONS="suppressions=$root/scripts/sanitizers.supp:print_suppressions=0"
status=0
ctest --output-on-failure --timeout 900 -j2 "$@" || status=$?

if [ -n "$(ls -A "$reports")" ]; then
  for report in "$reports"/*; do
    echo "=== $report"
    cat "$report"
  done
  echo "Sanitizer reports above (kept in $reports)." >&2
  [ "$status" -ne 0 ] || status=1
fi
exit "$status"
