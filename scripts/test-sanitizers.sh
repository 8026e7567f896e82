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
export ASAN_OPTIONS="detect_leaks=1:detect_odr_violation=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
export LSAN_OPTIONS="suppressions=$root/scripts/sanitizers.supp:print_suppressions=0"
ctest --output-on-failure --timeout 900 -j2 "$@"
