#!/usr/bin/env bash
# Time to depth against an earlier commit, measured side by side in one run: builds that commit's
# bench into a scratch folder outside the repository, then alternates the two bench binaries at their
# default depth and prints the median search times, the ratio and whether the node totals agree.
# Then the bench's nodes per second with a table of 2^23 entries beside its default size.
#
#   scripts/time_to_depth.sh [RUNS] [COMMIT]     (defaults: 5 runs each, commit d5a9e26)
#
# Builds the release binaries into build/ first (or uses VELMORA_BUILD_DIR). The earlier commit is
# built once into ${TMPDIR:-/tmp}/velmora-base-COMMIT and reused by later runs.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
runs=${1:-5}
base=${2:-d5a9e26}
build=${VELMORA_BUILD_DIR:-$root/build}
jobs=${JOBS:-6}

if [ -z "${VELMORA_BUILD_DIR:-}" ]; then
  mkdir -p "$build"
  if ! make -C "$root" release JOBS="$jobs" >"$build/time-to-depth-build.log" 2>&1; then
    echo "warning: the build failed (see $build/time-to-depth-build.log); using the binaries already in $build"
  fi
fi
if [ ! -x "$build/velmora-bench" ]; then
  echo "error: $build/velmora-bench is missing; build it with make" >&2
  exit 1
fi

sha=$(git -C "$root" rev-parse --short=12 "$base^{commit}")
scratch=${TMPDIR:-/tmp}/velmora-base-$sha
if [ ! -x "$scratch/build/velmora-bench" ]; then
  rm -rf "$scratch"
  mkdir -p "$scratch/src"
  git -C "$root" archive "$sha" | tar -x -C "$scratch/src"
  if ! { cmake -S "$scratch/src" -B "$scratch/build" -DCMAKE_BUILD_TYPE=Release -DVELMORA_TESTS=OFF &&
         cmake --build "$scratch/build" -j "$jobs" --target velmora-bench; } >"$scratch/build.log" 2>&1; then
    echo "error: building $base failed (see $scratch/build.log)" >&2
    exit 1
  fi
fi

echo "velmora time to depth, $(date -u '+%Y-%m-%d %H:%M UTC'), $(nproc) cores, $(git -C "$root" rev-parse --short HEAD 2>/dev/null || echo unknown) against $base"
python3 "$root/scripts/time_to_depth.py" "$scratch/build/velmora-bench" "$build/velmora-bench" "$runs" "$base"
