#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the LRC parser fuzz target with clang's libFuzzer and AddressSanitizer
# and runs it for a bounded time (default 60 s; FUZZ_SECONDS overrides).
# Usage: scripts/fuzz-lrc.sh [work-dir]
set -euo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"
work="${1:-$root/build-fuzz}"
seconds="${FUZZ_SECONDS:-60}"
mkdir -p "$work/corpus" "$work/artifacts"

qt_flags=$(pkg-config --cflags --libs Qt6Core)
clang++ -std=c++20 -O1 -g -fPIC -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined \
  -I"$root/src" \
  "$root/tools/fuzz/LrcFuzz.cpp" "$root/src/core/lyrics/LyricsParsing.cpp" \
  $qt_flags -o "$work/lrc-fuzz"

# A few seeds so the fuzzer starts from real LRC shapes.
printf '[ar:Band]\n[ti:Song]\n[00:12.30][01:05.00] hello\n[00:01]a\r\n' > "$work/corpus/seed-basic.lrc"
printf '[1:02:03][00: 12.5][00:04]x\n[offset:+250]\n[:01:02]y\n[00:01][00:02' > "$work/corpus/seed-odd.lrc"

"$work/lrc-fuzz" -max_total_time="$seconds" -max_len=4096 -print_final_stats=1 \
  -artifact_prefix="$work/artifacts/" "$work/corpus"
