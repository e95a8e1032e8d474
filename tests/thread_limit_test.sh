#!/usr/bin/env bash
# More search threads than the system lets the engine start (its address space limited): one clear line
# in each protocol, the old count is kept, a later smaller count is taken, and the engine still searches
# and answers. The sanitizer builds need more address space than the limit allows: skipped.
set -u

binary=${VELMORA_BINARY:?VELMORA_BINARY is not set}
if [ "${VELMORA_SANITIZE:-OFF}" = ON ] || [ "${VELMORA_TSAN:-OFF}" = ON ]; then
  echo "SKIP: a sanitizer build cannot run with a limited address space"
  exit 77
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# 300 MB: the engine with its table fits, 256 threads with their 8 MB stacks do not.
limit_kb=300000

# Runs the engine in the limited space on the lines of $1, after which its output must hold each
# extended regular expression of the remaining arguments, in order.
check() {
  local input=$1
  shift
  local output status
  output=$(cd "$work" && ulimit -v $limit_kb && printf '%b' "$input" | timeout 60 "$binary" 2>&1)
  status=$?
  last_output=$output
  if [ $status -ne 0 ]; then
    printf '%s\n' "$output"
    echo "FAIL: status $status"
    exit 1
  fi
  local rest=$output pattern
  for pattern in "$@"; do
    if ! printf '%s\n' "$rest" | grep -Eq "$pattern"; then
      printf '%s\n' "$output"
      echo "FAIL: no line matching '$pattern' (in order)"
      exit 1
    fi
    rest=$(printf '%s\n' "$rest" | sed -E "0,/$pattern/d")
  done
}

check 'xboard\nprotover 2\ncores 256\nping 1\ncores 2\nping 2\nnew\nsd 4\ngo\n' \
  '^# Error \(cores\): the system cannot start 256 threads; it stays 1$' '^pong 1$' '^pong 2$' '^move '
check 'xboard\nprotover 2\ncores 3\ncores 256\nping 1\n' \
  '^# Error \(cores\): the system cannot start 256 threads; it stays 3$' '^pong 1$'
# The dialog's Threads: the same line, once (the count is not kept, so the next game does not try it again).
check 'xboard\nprotover 2\noption Threads=256\nping 1\nnew\nsd 4\ngo\n' \
  '^# Error \(cores\): the system cannot start 256 threads; it stays 1$' '^pong 1$' '^move '
if [ "$(printf '%s\n' "$last_output" | grep -c 'cannot start')" != 1 ]; then
  printf '%s\n' "$last_output"
  echo "FAIL: the refused Threads count was tried again"
  exit 1
fi
check 'uci\nsetoption name Threads value 256\nisready\nposition startpos\ngo depth 4\nisready\n' \
  '^info string Threads: the system cannot start 256 threads; it stays 1$' '^readyok$' '^bestmove '
echo "thread limits handled"
