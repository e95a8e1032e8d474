#!/usr/bin/env bash
# The node total of velmora-bench at its default depth must equal the signature recorded in
# tests/data/bench.signature: a change to what the search does cannot pass unnoticed. When the
# search changes on purpose, record the new total there.
set -u

build=${VELMORA_BUILD_DIR:?VELMORA_BUILD_DIR is not set}
source_dir=${VELMORA_SOURCE_DIR:?VELMORA_SOURCE_DIR is not set}
recorded=$(tr -d ' \n' <"$source_dir/tests/data/bench.signature")
# An empty working folder: the engine would read a configuration file from the current one.
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

output=$(cd "$work" && "$build/velmora-bench" 2>&1)
status=$?
total=$(printf '%s\n' "$output" | sed -n 's/^bench: \([0-9][0-9]*\) nodes.*/\1/p')
if [ $status -ne 0 ] || [ -z "$total" ]; then
  printf '%s\n' "$output"
  echo "FAIL: velmora-bench exited with status $status and no node total"
  exit 1
fi
if [ "$total" != "$recorded" ]; then
  printf '%s\n' "$output"
  echo "FAIL: bench node total $total, recorded signature $recorded (tests/data/bench.signature)"
  exit 1
fi
echo "bench signature $total"
