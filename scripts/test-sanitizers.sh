#!/usr/bin/env bash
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
[ -f "$build/build.ninja" ] || cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_FLAGS_RELWITHDEBINFO="$flags -DNDEBUG" -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="$flags -DNDEBUG" \
  -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined" \
  -DCMAKE_SHARED_LINKER_FLAGS="-fsanitize=address,undefined" \
  -DTOBRIN_BUILD_BENCH=OFF >/dev/null
cmake --build "$build" -j2

cd "$build"
# Tests must not reach a desktop session that happens to be around.
unset DBUS_SESSION_BUS_ADDRESS DISPLAY WAYLAND_DISPLAY
export QT_QPA_PLATFORM=offscreen
# The bridge library is loaded by /usr/bin/perl, which has no ASan runtime of its own; the
# runtime must come first in a process, so it is preloaded. Children of the tests (perl, and
# with it the helpers the tests start) inherit it; programs not built with it only get the
# allocator and its checks.
LD_PRELOAD=$(g++ -print-file-name=libasan.so)
export LD_PRELOAD
# Every process writes its reports to a file named after its program: a child such as the
# bridge can fail where no test reads its error output, and its report must still fail the run.
# The preloaded runtime also reaches programs that are not ours (Xvfb, dbus-daemon, coreutils the
# tests call); their own leaks at exit say nothing about Tobrin, so only reports from programs
# built here and from perl, which runs the bridge, count.
reports="$PWD/sanitizer-reports"
rm -rf "$reports"
mkdir -p "$reports"
export ASAN_OPTIONS="detect_leaks=1:detect_odr_violation=1:log_path=$reports/asan:log_exe_name=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1:log_path=$reports/ubsan:log_exe_name=1"
export LSAN_OPTIONS="suppressions=$root/scripts/sanitizers.supp:print_suppressions=0"
status=0
ctest --output-on-failure --timeout 900 -j2 "$@" || status=$?
unset LD_PRELOAD

found=0
for report in "$reports"/*; do
  [ -e "$report" ] || continue
  program=$(basename "$report")
  program=${program#*.}
  program=${program%.*}
  [ "$program" = perl ] || [ -x "bin/$program" ] || continue
  echo "=== $report"
  cat "$report"
  found=1
done
if [ "$found" -eq 1 ]; then
  echo "Sanitizer reports from our programs above (kept in $reports)." >&2
  [ "$status" -ne 0 ] || status=1
fi
exit "$status"
