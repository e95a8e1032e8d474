# Shared by the match tests: finding the programs and playing one headless
# xboard match (sourced, not run).

# The path of a program, also when Debian puts it in /usr/games.
find_program() {
  command -v "$1" 2>/dev/null && return 0
  [ -x "/usr/games/$1" ] && echo "/usr/games/$1" && return 0
  return 1
}

# One match of $first_engine (a command line) against fairymax: name, games,
# time control, then extra xboard options; reads out, xboard, xvfb, fairymax
# and display. A match whose engine misbehaves can leave xboard waiting at an
# error; it is ended after a bound generous for its games (at most 60 moves
# each).
# Each match has its own home directory (xboard writes its settings there)
# and its own display number range, so that parallel matches do not race
# for the same Xvfb server.
run_match() {
  local name=$1 games=$2 tc=$3
  shift 3
  local dir=$out/$name
  mkdir -p "$dir/home" "$dir/engine"
  echo $(( 60 + 90 * games )) >"$dir/limit"
  (
    cd "$dir" &&
    HOME=$dir/home timeout -k 10 "$(cat "$dir/limit")" "$xvfb" -a -n "$display" -e "$dir/xvfb.err" \
      "$xboard" -noGUI -xexit -autoCallFlag true -saveSettingsOnExit false \
      -fcp "$first_engine" -fd "$dir/engine" -scp "$fairymax" -sd "$dir/engine" \
      -matchGames "$games" -tc "$tc" -matchPause 500 \
      -testClaims true -checkMates true -materialDraws true \
      -adjudicateLossThreshold -1000 -adjudicateDrawMoves 60 \
      -soundProgram true -saveGameFile games.pgn \
      -debug -nameOfDebugFile debug.txt "$@" >xboard.out 2>&1
    echo $? >status
  )
}

