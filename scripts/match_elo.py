#!/usr/bin/env python3
"""Playing strength of one engine against another, from headless xboard matches.

Usage: match_elo.py [options] FIRST SECOND

FIRST and SECOND are xboard engine command lines (a UCI engine goes through
polyglot: "polyglot -noini -ec stockfish"). Games start from the openings in
scripts/openings.pgn, each opening played twice with the colours swapped, and
run as several headless xboard matches at once (each under its own Xvfb
display). Prints the wins, draws and losses of FIRST, its score, the Elo
difference with its 95 % interval, and the games lost on time or by forfeit.

Options:
  --games N         games in all (default 40; rounded up to an even number)
  --tc MIN:SEC      base time per game (default 0:10)
  --inc SECONDS     increment per move (default 0.1)
  --concurrency N   matches at once (default: cores / 3, at least 1)
  --first-dir DIR   working folder of FIRST (a velmora.ini there is read)
  --second-dir DIR  working folder of SECOND
  --first-option S  "NAME=VALUE" of an engine-defined option of FIRST (repeatable)
  --second-option S the same for SECOND
  --out DIR         where the PGN files and logs stay (default: a new temporary folder)
"""
import argparse
import math
import os
import re
import shutil
import subprocess
import sys
import tempfile
import threading

HERE = os.path.dirname(os.path.abspath(__file__))
OPENINGS = os.path.join(HERE, "openings.pgn")


def find_program(name):
    """The path of a program, also when Debian puts it in /usr/games."""
    path = shutil.which(name)
    if path:
        return path
    games = os.path.join("/usr/games", name)
    return games if os.access(games, os.X_OK) else None


def resolve_command(command):
    """The engine command with its program as a full path (xboard looks it up in its own way)."""
    words = command.split(None, 1)
    path = find_program(words[0]) if not os.path.isabs(words[0]) else words[0]
    if not path:
        sys.exit("cannot find the program %s" % words[0])
    return " ".join([os.path.abspath(path)] + words[1:])


def read_openings():
    """The opening games of scripts/openings.pgn, as PGN texts."""
    with open(OPENINGS) as f:
        text = f.read()
    return [c.strip() + "\n" for c in re.split(r"(?m)^(?=\[Event )", text) if c.strip()]


def play_slice(index, openings, args, out, xboard, xvfb):
    """One headless xboard match over the given openings (each twice); returns its folder."""
    folder = os.path.join(out, "match%02d" % index)
    os.makedirs(os.path.join(folder, "home"), exist_ok=True)
    with open(os.path.join(folder, "openings.pgn"), "w") as f:
        f.write("\n".join(openings))
    games = 2 * len(openings)
    first_dir = args.first_dir or os.path.join(folder, "first")
    second_dir = args.second_dir or os.path.join(folder, "second")
    os.makedirs(first_dir, exist_ok=True)
    os.makedirs(second_dir, exist_ok=True)
    cmd = [xvfb, "-a", "-n", str(300 + 7 * index), "-e", os.path.join(folder, "xvfb.err"),
           xboard, "-noGUI", "-xexit", "-autoCallFlag", "true", "-saveSettingsOnExit", "false",
           "-fcp", args.first, "-fd", first_dir, "-scp", args.second, "-sd", second_dir,
           "-matchGames", str(games), "-tc", args.tc, "-inc", str(args.inc), "-matchPause", "500",
           "-loadGameFile", os.path.join(folder, "openings.pgn"), "-loadGameIndex", "-2",
           "-testClaims", "true", "-checkMates", "true", "-materialDraws", "true",
           "-adjudicateDrawMoves", "150", "-soundProgram", "true",
           "-saveGameFile", os.path.join(folder, "games.pgn"),
           "-debug", "-nameOfDebugFile", os.path.join(folder, "debug.txt")]
    if args.first_option:
        cmd += ["-firstOptions", ",".join(args.first_option)]
    if args.second_option:
        cmd += ["-secondOptions", ",".join(args.second_option)]
    env = dict(os.environ, HOME=os.path.join(folder, "home"))
    seconds = tc_seconds(args.tc)
    limit = 120 + games * (2 * seconds + 200 * args.inc + 20)
    with open(os.path.join(folder, "xboard.out"), "w") as log:
        try:
            subprocess.run(cmd, cwd=folder, env=env, stdout=log, stderr=subprocess.STDOUT, timeout=limit)
        except subprocess.TimeoutExpired:
            log.write("match ended after %d s\n" % limit)
    return folder


def tc_seconds(tc):
    """Seconds of a MIN:SEC or MIN time control."""
    if ":" in tc:
        minutes, seconds = tc.split(":", 1)
        return 60 * float(minutes) + float(seconds)
    return 60 * float(tc)


def first_results(folder):
    """(result for FIRST: 1, 0.5 or 0; termination text) of each finished game of one match."""
    path = os.path.join(folder, "games.pgn")
    if not os.path.exists(path):
        return []
    with open(path, errors="replace") as f:
        text = f.read()
    results = []
    for chunk in re.split(r"(?m)^(?=\[Event )", text):
        headers = dict(re.findall(r'(?m)^\[(\w+) "(.*)"\]\s*$', chunk))
        result = headers.get("Result")
        if result not in ("1-0", "0-1", "1/2-1/2"):
            continue
        m = re.search(r"\{([^{}]*)\}\s*(1-0|0-1|1/2-1/2)\s*$", chunk)
        reason = m.group(1) if m else ""
        results.append((result, reason, headers.get("White", ""), headers.get("Black", "")))
    return results


def elo(score):
    """Elo difference of a score fraction (clipped away from 0 and 1)."""
    score = min(max(score, 1e-6), 1 - 1e-6)
    return -400 * math.log10(1 / score - 1)


def summary(points):
    """(wins, draws, losses, score, elo, low, high) of FIRST's per-game points."""
    n = len(points)
    wins = points.count(1.0)
    draws = points.count(0.5)
    losses = points.count(0.0)
    score = sum(points) / n
    variance = sum((p - score) ** 2 for p in points) / n
    margin = 1.96 * math.sqrt(variance / n)
    return wins, draws, losses, score, elo(score), elo(score - margin), elo(score + margin)


def main():
    parser = argparse.ArgumentParser(description="Elo of FIRST against SECOND from xboard matches")
    parser.add_argument("first")
    parser.add_argument("second")
    parser.add_argument("--games", type=int, default=40)
    parser.add_argument("--tc", default="0:10")
    parser.add_argument("--inc", type=float, default=0.1)
    parser.add_argument("--concurrency", type=int, default=max(1, (os.cpu_count() or 2) // 3))
    parser.add_argument("--first-dir")
    parser.add_argument("--second-dir")
    parser.add_argument("--first-option", action="append")
    parser.add_argument("--second-option", action="append")
    parser.add_argument("--out")
    args = parser.parse_args()

    xboard, xvfb = find_program("xboard"), find_program("xvfb-run")
    if not xboard or not xvfb:
        sys.exit("needs xboard and xvfb-run (apt-get install xboard xvfb)")
    args.first, args.second = resolve_command(args.first), resolve_command(args.second)
    out = args.out or tempfile.mkdtemp(prefix="match-")
    os.makedirs(out, exist_ok=True)

    openings = read_openings()
    pairs = (args.games + 1) // 2
    chosen = [openings[i % len(openings)] for i in range(pairs)]
    slices = [chosen[i::args.concurrency] for i in range(args.concurrency)]
    slices = [s for s in slices if s]
    folders = [None] * len(slices)

    def run(i):
        folders[i] = play_slice(i, slices[i], args, out, xboard, xvfb)

    threads = [threading.Thread(target=run, args=(i,)) for i in range(len(slices))]
    for t in threads:
        t.start()
    for t in threads:
        t.join()

    points, faults = [], []
    for folder in folders:
        # xboard plays the first engine as White in the first game of a match and then alternates.
        for k, (result, reason, white, black) in enumerate(first_results(folder)):
            first_is_white = k % 2 == 0
            if result == "1/2-1/2":
                points.append(0.5)
            else:
                white_won = result == "1-0"
                points.append(1.0 if white_won == first_is_white else 0.0)
            if re.search(r"time|forfeit|illegal|crash|disconnect", reason, re.I):
                faults.append("%s: %s %s (%s)" % (os.path.basename(folder), result, reason, white))
    if not points:
        sys.exit("no finished game; logs in %s" % out)
    wins, draws, losses, score, diff, low, high = summary(points)
    print("%s vs %s, %d games at %s + %gs" % (args.first, args.second, len(points), args.tc, args.inc))
    print("+%d =%d -%d  score %.1f %%  Elo %+.0f  (95 %%: %+.0f .. %+.0f)" %
          (wins, draws, losses, 100 * score, diff, low, high))
    for f in faults:
        print("  fault: " + f)
    print("games and logs: " + out)


if __name__ == "__main__":
    main()
