#!/usr/bin/env bash
# Bounded fuzz run: builds the harness with clang into build-fuzz/ and fuzzes the engine for the given
# number of seconds (default 60). Fails on a crash, a sanitizer report, a leak or a hanging input; the
# input that did it is left in build-fuzz/artifacts/ (replay it: build-fuzz/velmora-fuzz FILE).
set -euo pipefail
seconds=${1:-60}
root=$(cd "$(dirname "$0")/.." && pwd)
build=$root/build-fuzz
jobs=$(nproc 2>/dev/null || echo 2)

cmake -S "$root" -B "$build" -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DVELMORA_FUZZ=ON -DVELMORA_TESTS=OFF >/dev/null
cmake --build "$build" -j "$jobs" --target velmora-fuzz

# New inputs go to build-fuzz/corpus; the checked-in corpus is only read.
mkdir -p "$build/corpus" "$build/artifacts" "$build/tmp"
work=$(mktemp -d "$build/tmp/run-XXXXXX")
trap 'rm -rf "$work"' EXIT

echo "fuzzing for $seconds s"
TMPDIR=$work "$build/velmora-fuzz" \
  -max_total_time="$seconds" -timeout=30 -rss_limit_mb=2048 -max_len=8192 \
  -dict="$root/fuzz/protocol.dict" -artifact_prefix="$build/artifacts/" -print_final_stats=1 \
  "$build/corpus" "$root/fuzz/corpus"
