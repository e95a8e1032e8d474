#!/usr/bin/env bash
# Whole games through Debian's polyglot adapter: xboard (headless, under Xvfb)
# speaks xboard to polyglot, polyglot speaks UCI to the engine, against
# fairymax.
#
# Two short matches from the start position on a clock of 30 s a game for
# all moves: one without pondering, one with it (polyglot then sends
# "go ... ponder", "ponderhit", and "stop" when the ponder move was not
# played). The clock has no 40-move sessions: with them polyglot sends
# "movestogo", and on the session's last move the engine keeps only its move
# overhead (30 ms), less than the round trip through xboard and polyglot on a
# loaded machine. They are judged like the xboard matches by
# xboard/check_match.py:
# any game lost by an illegal move, a false claim, a forfeit, a crash or a
# silent engine fails the test. The matches' files are kept in
# $VELMORA_BUILD_DIR/polyglot-match for inspection.
set -u

here=$(cd "$(dirname "$0")" && pwd)

. "$here/xboard/match_common.sh"

check_match_programs "matches" polyglot

out=${VELMORA_BUILD_DIR:-$(mktemp -d)}/polyglot-match
rm -rf "$out"
mkdir -p "$out"

# polyglot starts the engine in its own working directory (-ed) and logs both
# sides of the UCI talk there.
first_engine="$polyglot -noini -ec $engine -ed . -log true -lf polyglot.log"

base=$(( 600 + ($$ % 200) * 4 ))
parallel=1
[ "$(nproc 2>/dev/null || echo 2)" -ge 4 ] && parallel=2

matches=(clock ponder)
start_time=$(date +%s)
pids=()
for i in 0 1; do
  display=$(( base + i ))
  case ${matches[$i]} in
    clock) run_match clock 2 0:30 -inc 0 -ponderNextMove false & ;;
    ponder) run_match ponder 2 0:30 -inc 0 -ponderNextMove true & ;;
  esac
  pids+=($!)
  [ "$parallel" -gt 1 ] || wait "${pids[-1]}"
done
wait "${pids[@]}"

status=0
echo "xboard matches through polyglot against fairymax ($(basename "$fairymax")), $(( $(date +%s) - start_time )) s:"
for name in "${matches[@]}"; do
  dir=$out/$name
  check_match_finished "$name"
  python3 "$here/xboard/check_match.py" "$name" 2 "$dir" || status=1
  # The UCI talk as polyglot logged it: the engine's handshake, the search
  # requests of the match, and no line of the engine naming a problem with
  # polyglot's input.
  log=$dir/engine/polyglot.log
  expect=("Engine->Adapter: id name Velmora" "Engine->Adapter: uciok" "Adapter->Engine: go wtime")
  [ "$name" = ponder ] && expect+=("Adapter->Engine: go .*ponder" "Adapter->Engine: ponderhit")
  for text in "${expect[@]}"; do
    if ! grep -q "$text" "$log" 2>/dev/null; then
      echo "  FAIL: $name: polyglot's log has no \"$text\""
      status=1
    fi
  done
  if grep -q "Engine->Adapter: info string" "$log" 2>/dev/null; then
    echo "  FAIL: $name: the engine objected to polyglot's input:"
    grep "Engine->Adapter: info string" "$log" | head -3 | sed 's/^/    /'
    status=1
  fi
done
if [ "$status" -ne 0 ]; then
  echo "polyglot match test FAILED; PGN files and debug logs are in $out"
else
  echo "polyglot match test passed; PGN files and debug logs are in $out"
fi
exit "$status"
