#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds one libFuzzer target (clang, with AddressSanitizer and UndefinedBehaviorSanitizer)
# and runs it for SECONDS (default 60) from its seeds in fuzz/corpus/TARGET. What the fuzzer
# finds new goes to build-fuzz/TARGET/corpus (TOBRIN_FUZZ_DIR overrides build-fuzz), never
# into the repository; a crash is saved in build-fuzz/TARGET/ as crash-*, and fails the run.
# Usage: scripts/fuzz.sh TARGET [SECONDS]
#   TARGET: bridge-reader, bridge-record, feed, ics, lrc, settings
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
target="${1:-}"
seconds="${2:-60}"

qt() { pkg-config --cflags --libs "$@"; }
case "$target" in
  bridge-reader)
    sources=(tools/fuzz/BridgeReaderFuzz.cpp src/core/nowplaying/BridgeReader.cpp src/core/nowplaying/AccentColor.cpp)
    libraries=$(qt Qt6Gui Qt6Core) ;;
  bridge-record)
    sources=(tools/fuzz/BridgeRecordFuzz.cpp src/bridge/Record.cpp src/bridge/Player.cpp src/bridge/Text.cpp
      src/bridge/Artwork.cpp)
    libraries="-Isrc/bridge $(qt libsystemd) -ldl" ;;
  feed)
    sources=(tools/fuzz/FeedFuzz.cpp src/core/update/Feed.cpp)
    libraries=$(qt Qt6Network Qt6Core) ;;
  ics)
    sources=(tools/fuzz/IcsFuzz.cpp src/platform/linux/IcsCalendar.cpp src/platform/OutsideText.cpp)
    libraries=$(qt Qt6Core libical) ;;
  lrc)
    sources=(tools/fuzz/LrcFuzz.cpp src/core/lyrics/LyricsParsing.cpp)
    libraries=$(qt Qt6Core) ;;
  settings)
    sources=(tools/fuzz/SettingsFuzz.cpp src/platform/linux/IniSettingsStore.cpp src/platform/linux/AtomicFile.cpp
      src/platform/Log.cpp)
    libraries=$(qt Qt6Core) ;;
  *)
    echo "usage: scripts/fuzz.sh bridge-reader|bridge-record|feed|ics|lrc|settings [SECONDS]" >&2
    exit 2 ;;
esac

# libFuzzer's runtime comes with clang's compiler-rt package.
command -v clang++ >/dev/null && ls /usr/lib/llvm-*/lib/clang/*/lib/linux/libclang_rt.fuzzer-x86_64.a >/dev/null 2>&1 ||
  "$root/scripts/deps.sh"

work="${TOBRIN_FUZZ_DIR:-$root/build-fuzz}/$target"
mkdir -p "$work/corpus"
cd "$root"
# shellcheck disable=SC2086 # the pkg-config flags are meant to split
clang++ -std=c++20 -O1 -g -fPIC -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined \
  -Isrc "${sources[@]}" $libraries -o "$work/fuzz"

# Inputs up to 64 KiB: records with small covers, whole calendars and feeds; a per-input limit
# turns a hang into a finding.
"$work/fuzz" -max_total_time="$seconds" -max_len=65536 -timeout=10 -print_final_stats=1 \
  -artifact_prefix="$work/" "$work/corpus" "$root/fuzz/corpus/$target"
