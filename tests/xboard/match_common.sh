# Shared by the match tests: finding the programs, the checks before a match
# and playing one headless xboard match (sourced, not run).

# The path of a program, also when Debian puts it in /usr/games.
find_program() {
  command -v "$1" 2>/dev/null && return 0
  [ -x "/usr/games/$1" ] && echo "/usr/games/$1" && return 0
  return 1
}

# The bound in seconds for a match of $1 games on the clock $2 (minutes or
# minutes:seconds) with the increment $3 (seconds; "-" for 40-move sessions):
# per game, both clocks for 60 moves a side (two sessions, or the base and 60
# increments) and 30 s besides, and 60 s for the match.
match_limit() {
  awk -v games="$1" -v tc="$2" -v inc="$3" 'BEGIN {
    n = split(tc, part, ":"); base = part[1] * 60 + (n > 1 ? part[2] : 0)
    side = inc == "-" ? 2 * base : base + 60 * inc
    print int(60 + games * (2 * side + 30))
  }'
}

# One match of $first_engine (a command line) against fairymax: name, games,
# time control, then extra xboard options (an "-inc SECONDS" among them makes
# the clock incremental); reads out, xboard, xvfb, fairymax and display. A
# match whose engine misbehaves can leave xboard waiting at an error; it is
# ended after the bound of match_limit for its games.
# Each match has its own home directory (xboard writes its settings there)
# and its own display number range, so that parallel matches do not race
# for the same Xvfb server.
run_match() {
  local name=$1 games=$2 tc=$3
  shift 3
  local dir=$out/$name inc=- i
  local extra=("$@")
  for (( i = 0; i + 1 < ${#extra[@]}; i++ )); do
    [ "${extra[$i]}" = -inc ] && inc=${extra[$((i + 1))]}
  done
  mkdir -p "$dir/home" "$dir/engine"
  match_limit "$games" "$tc" "$inc" >"$dir/limit"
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


# The checks before any match: sets xboard, xvfb, fairymax and one variable
# per further program named in the arguments to its path, and engine to the
# engine binary; exits 77 (reported as skipped by CTest) when a program is
# missing or the build is the sanitizer's, and 1 when the engine cannot be
# started by xboard. $1 names the matches in the sanitizer's skip line;
# reads here.
check_match_programs() {
  local what=$1
  shift
  local missing= prog path
  for prog in xboard xvfb-run fairymax "$@"; do
    path=$(find_program "$prog") || { path=; missing="$missing $prog"; }
    printf -v "${prog%-run}" '%s' "$path"
  done
  command -v python3 >/dev/null 2>&1 || missing="$missing python3"
  if [ -n "$missing" ]; then
    echo "SKIP:$missing not installed (apt-get install xboard xvfb fairymax${*:+ $*} python3)"
    exit 77
  fi
  if [ "${VELMORA_SANITIZE:-OFF}" = "ON" ]; then
    echo "SKIP: $what are not played with the sanitizer build (too slow for the clock)"
    exit 77
  fi

  engine=${VELMORA_BINARY:-${VELMORA_BUILD_DIR:-$here/../build}/velmora}
  if [ ! -x "$engine" ]; then
    echo "FAIL: engine binary $engine not found"
    exit 1
  fi
  case "$engine" in
    *[[:space:]{}]*) echo "FAIL: xboard cannot start an engine whose path ($engine) holds blanks or braces"; exit 1 ;;
  esac
}

# After the match $1 (in $out/$1): sets status to 1 when the time bound
# ended xboard, and leaves a games.pgn file (empty if xboard wrote none)
# for the checker.
check_match_finished() {
  local dir=$out/$1 rc
  rc=$(cat "$dir/status" 2>/dev/null || echo missing)
  if [ "$rc" = 124 ]; then
    echo "  FAIL: $1: xboard did not finish within $(cat "$dir/limit") s"
    status=1
  fi
  touch "$dir/games.pgn"
}
