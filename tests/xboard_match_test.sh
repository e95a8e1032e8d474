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
# send it the values given with -firstOptions without an error in answer. And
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

# An analysis session of about ten seconds, ended by the timeout (xboard
# itself never leaves analysis mode). A small table ("memory 12") keeps the
# engine's set-up at "analyze" short: xboard's answers to the feature lines
# of "analyze" end the search that runs, and they must come before the first
# status request (two seconds in) for the depth rule to judge the status
# requests alone.
run_analysis() {
  local dir=$out/analysis
  mkdir -p "$dir/home" "$dir/engine"
  (
    cd "$dir" &&
    HOME=$dir/home timeout -k 5 11 "$xvfb" -a -n "$display" -e "$dir/xvfb.err" \
      "$xboard" -noGUI -saveSettingsOnExit false -fcp "$engine" -fd "$dir/engine" -defaultHashSize 8 \
      -initialMode Analysis -loadPositionFile "$here/xboard/black_castling.fen" \
      -firstOptions "Hash=16,Resign threshold=800,Propose draws=1" \
      -soundProgram true -debug -nameOfDebugFile debug.txt >xboard.out 2>&1
    echo $? >status
  )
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
