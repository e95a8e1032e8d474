#!/usr/bin/env bash
# Speed of the engine, side by side with the chess engines installed on this
# machine (stockfish, hoichess, gnuchess, fairymax; missing ones are skipped):
# perft leaves per second, the bench's nodes per second, and search nodes per
# second at a few seconds per move, each with the ratio to the others.
#
#   scripts/benchmark.sh [SECONDS_PER_MOVE]     (default 5)
#
# Builds the release binaries into build/ first (or uses VELMORA_BUILD_DIR).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-5}
build=${VELMORA_BUILD_DIR:-$root/build}

if [ -z "${VELMORA_BUILD_DIR:-}" ]; then
  mkdir -p "$build"
  if ! make -C "$root" release >"$build/benchmark-build.log" 2>&1; then
    echo "warning: the build failed (see $build/benchmark-build.log); using the binaries already in $build"
  fi
fi
for tool in velmora velmora-perft velmora-bench; do
  if [ ! -x "$build/$tool" ]; then
    echo "error: $build/$tool is missing; build it with make" >&2
    exit 1
  fi
done

echo "velmora benchmark, $(date -u '+%Y-%m-%d %H:%M UTC'), $(nproc) cores, $(git -C "$root" rev-parse --short HEAD 2>/dev/null || echo unknown)"
python3 "$root/scripts/bench_engines.py" "$build" "$seconds"
