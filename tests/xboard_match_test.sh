#!/usr/bin/env bash
# Whole games in the xboard GUI (headless, under Xvfb) against fairymax.
#
# Three short matches: from the start position, from a set-up position with
# Black to move and castling rights on both sides (once with each colour),
# and from three set-up positions where the engine is to move and only a
# knight promotion is good: a fork for White, a fork for Black, and a mate
# for White. (fairymax itself never underpromotes, so only the engine's own
# underpromotions can be exercised.) A fourth match has both engines
# pondering ("Ponder next move" on, xboard sends "hard"); besides the rules
# above, the engine must have thought on fairymax's time in it. The PGN file
# and xboard's debug log of each match are judged by xboard/check_match.py:
# any game lost by an illegal move, a false claim, a forfeit, a crash or on
# time fails the test. The matches' files are kept in
# $VELMORA_BUILD_DIR/xboard-match for inspection.
#
# Besides, a short analysis session of a loaded position: xboard sends "."
# every two seconds, and xboard/check_analysis.py requires a stat01 answer to
# each, no error line, and an analysis that goes on deepening meanwhile; in
# that session xboard must also accept every option the engine announces and
# send it the values given with -firstOptions without an error in answer,
# and with MultiPV=3 among them each depth must print three lines of that
# depth, best first, with distinct first moves. And
# three games that end at the engine's turn with xboard's own mate test off,
# so that the engine's lines decide: a mate it gives, one it suffers and a
# stalemate; after its old text the engine prints the result line, and
# xboard/check_result.py requires one result on the engine's word with no
# second result, forfeit or error.
set -u

here=$(cd "$(dirname "$0")" && pwd)

. "$here/xboard/match_common.sh"

check_match_programs "xboard matches"

out=${VELMORA_BUILD_DIR:-$(mktemp -d)}/xboard-match
rm -rf "$out"
mkdir -p "$out"

first_engine=$engine

# An analysis session with three lines a depth and two threads (from the
# dialog: xboard's "cores 1" before the game leaves them), ended as soon as
# its log shows what xboard/check_analysis.py needs: three status requests,
# which xboard sends two seconds apart, and five depths of lines, about 7 s
# on an idle machine (xboard itself never leaves analysis mode). The bound,
# analysis_limit seconds, allows a machine many times slower. A small table
# ("memory 12") keeps the engine's set-up at "analyze" short: xboard's
# answers to the feature lines of "analyze" end the search that runs, and
# they must come before the first status request (two seconds in) for the
# depth rule to judge the status requests alone.
analysis_limit=90
run_analysis() {
  local dir=$out/analysis session
  mkdir -p "$dir/home" "$dir/engine"
  (
    cd "$dir" || exit 1
    HOME=$dir/home timeout -k 5 "$analysis_limit" "$xvfb" -a -n "$display" -e "$dir/xvfb.err" \
      "$xboard" -noGUI -saveSettingsOnExit false -fcp "$engine" -fd "$dir/engine" -defaultHashSize 8 \
      -initialMode Analysis -loadPositionFile "$here/xboard/black_castling.fen" \
      -firstOptions "Hash=16,Resign threshold=800,Propose draws=1,MultiPV=3,Threads=2" \
      -soundProgram true -debug -nameOfDebugFile debug.txt >xboard.out 2>&1 &
    echo $! >session.pid
    wait $!
    echo $? >status
  ) &
  session=$!
  until [ -s "$dir/status" ] || python3 "$here/xboard/check_analysis.py" --enough "$dir/debug.txt"; do
    sleep 0.5
  done
  # The timeout ends xboard (which then sends "exit" and "quit") and the rest of its group.
  [ -s "$dir/status" ] || kill -TERM "$(cat "$dir/session.pid")"
  wait "$session"
}

# The games that end at the engine's turn, one after another: name, xboard's
# mode, the position's index in game_ends.fen. xboard, told no more after the
# game, is ended by the timeout.
run_game_ends() {
  local name mode index dir
  while read -r name mode index; do
    dir=$out/ends-$name
    mkdir -p "$dir/home" "$dir/engine"
    (
      cd "$dir" &&
      HOME=$dir/home timeout -k 5 10 "$xvfb" -a -n "$display" -e "$dir/xvfb.err" \
        "$xboard" -noGUI -saveSettingsOnExit false -fcp "$engine" -fd "$dir/engine" \
        -initialMode "$mode" -tc 0:15 -testClaims true -checkMates false \
        -loadPositionFile "$here/xboard/game_ends.fen" -loadPositionIndex "$index" \
        -soundProgram true -debug -nameOfDebugFile debug.txt >xboard.out 2>&1
    )
  done <<'GAMES'
mate-given MachineWhite 1
mated MachineBlack 2
stalemated MachineBlack 3
GAMES
}

# Free Xvfb display numbers differ from run to run; start each match's
# search at its own number.
base=$(( 200 + ($$ % 200) * 6 ))
parallel=1
[ "$(nproc 2>/dev/null || echo 2)" -ge 4 ] && parallel=3

matches=(start setup promotion ponder)
start_time=$(date +%s)
pids=()
display=$(( base + 4 ))
run_analysis &
analysis_pid=$!
[ "$parallel" -gt 1 ] || wait "$analysis_pid"
display=$(( base + 5 ))
run_game_ends &
ends_pid=$!
[ "$parallel" -gt 1 ] || wait "$ends_pid"
for i in 0 1 2 3; do
  display=$(( base + i ))
  case ${matches[$i]} in
    start) run_match start 2 0:15 & ;;
    setup) run_match setup 2 0:15 -loadPositionFile "$here/xboard/black_castling.fen" & ;;
    # One position a game; the engine plays White, Black, White, the side
    # to move in each.
    promotion) run_match promotion 3 0:15 -loadPositionFile "$here/xboard/underpromotion.fen" -loadPositionIndex -1 & ;;
    ponder) run_match ponder 2 0:15 -ponderNextMove true & ;;
  esac
  pids+=($!)
  [ "$parallel" -gt 1 ] || wait "${pids[-1]}"
done
wait "${pids[@]}" "$analysis_pid" "$ends_pid"

status=0
echo "xboard matches against fairymax ($(basename "$fairymax")), $(( $(date +%s) - start_time )) s:"
for name in "${matches[@]}"; do
  dir=$out/$name
  check_match_finished "$name"
  case $name in
    start|ponder) labels=() ;;
    setup) labels=("Black to move, castling" "Black to move, castling") ;;
    promotion) labels=("knight fork, White" "knight fork, Black" "knight mate, White") ;;
  esac
  games=2; [ "$name" = promotion ] && games=3
  python3 "$here/xboard/check_match.py" "$name" "$games" "$dir" "${labels[@]}" || status=1
  if [ "$name" = ponder ]; then
    python3 "$here/xboard/check_ponder.py" "$dir/debug.txt" || status=1
  fi
done
echo "xboard analysis session:"
[ "$(cat "$out/analysis/status" 2>/dev/null)" = 124 ] &&
  echo "  the session ran to its bound of $analysis_limit s before it had shown enough"
python3 "$here/xboard/check_analysis.py" "$out/analysis/debug.txt" || status=1
echo "xboard games that the engine's lines end:"
python3 "$here/xboard/check_result.py" "mate given" "$out/ends-mate-given" 1-0 "White mates" || status=1
python3 "$here/xboard/check_result.py" "mated" "$out/ends-mated" 1-0 "White mates" || status=1
python3 "$here/xboard/check_result.py" "stalemated" "$out/ends-stalemated" 1/2-1/2 "Draw" || status=1
if [ "$status" -ne 0 ]; then
  echo "xboard match test FAILED; PGN files and debug logs are in $out"
else
  echo "xboard match test passed; PGN files and debug logs are in $out"
fi
exit "$status"
