#!/usr/bin/env python3
"""How fast "?" is heard, how often pondering predicts the reply and what it saves, and what it is worth.

1. Move now: during a fixed-time search of 30 s ("st 30") a "?" is sent at an odd moment; the delay to
   the "move" line is printed as a ratio of a tenth of a second.
2. Predicted moves: two engine processes play each other as an xboard interface drives them (clocks
   kept here, "time" and "otim" before every move); the first ponders ("hard") in one game and not
   ("easy") in the other. For the first engine the script prints the share of the opponent's moves it
   predicted, and each move's time as a ratio of its budget (a fortieth of its clock): side by side,
   with and without pondering.
3. Elo: short matches in xboard (headless, under Xvfb) against fairymax, once with "Ponder next move"
   on for both sides and once off; the score of each with its 95% interval, and the share of
   predicted moves and the time ratio on predicted moves from xboard's logs.

Usage: scripts/ponder_bench.py [--engine build/velmora] [--probes 10] [--moves 30]
                               [--games 12] [--parallel 3] [--tc 0:10] [--skip-match]
"""
import argparse
import math
import os
import random
import re
import shutil
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from time_per_move import Engine, budget_ms, coordinates  # noqa: E402

THINKING = re.compile(r"^\s*\d+\s+-?\d+\s+\d+\s+\d+\s")


def variation(line):
    """The moves of a thinking line, the table-move marks (".") left out."""
    return [w for w in line.split()[4:] if w != "."]


def same_move(display, word):
    """True when the engine's display text of a move names the coordinate word (castling for either side)."""
    return word in (coordinates(display, True), coordinates(display, False))


def probe_move_now(engine_path, probes):
    """Delays from "?" to the "move" line during "st 30" searches, in seconds."""
    e = Engine(engine_path)
    delays = []
    rng = random.Random(17)
    try:
        e.send("xboard", "protover 2")
        for _ in range(probes):
            e.send("new", "st 30", "post", "e2e4")
            time.sleep(rng.uniform(0.3, 2.0))
            start = time.monotonic()
            e.send("?")
            line, arrived = e.wait_for("move ", timeout=35.0)
            if line is not None:
                delays.append(arrived - start)
    finally:
        e.close()
    return delays


def read_move(engine, timeout):
    """(move line, last thinking line before it, arrival time); the move line is None on a timeout."""
    deadline = time.monotonic() + timeout
    last = ""
    while True:
        line = engine.read_line(max(0.0, deadline - time.monotonic()))
        if line is None:
            return None, last, time.monotonic()
        if line.startswith("move "):
            return line, last, time.monotonic()
        if THINKING.match(line):
            last = line


def self_play(engine_path, ponder, base_cs, moves):
    """The first engine (White, pondering or not) against a second; [(budget ms, used ms, predicted)] of the
    first engine's moves, predicted None when it made no prediction."""
    engines = [Engine(engine_path), Engine(engine_path)]
    clocks = [base_cs, base_cs]
    out = []
    try:
        for n, e in enumerate(engines):
            e.send("xboard", "protover 2", "new", "level 40 %d 0" % (base_cs // 6000), "post",
                   "hard" if ponder and n == 0 else "easy")
        request = ["go"]
        side = 0
        predicted = None
        for _ in range(2 * moves):
            me = engines[side]
            me.send("time %d" % clocks[side], "otim %d" % clocks[1 - side])
            budget = budget_ms(clocks[side])
            start = time.monotonic()
            me.send(*request)
            line, last, arrived = read_move(me, max(60.0, clocks[side] / 100.0))
            if line is None:
                print("  no move at ply %d" % (len(out) * 2 + side + 1))
                break
            used = int((arrived - start) * 1000)
            clocks[side] -= used // 10
            move = coordinates(line.split(None, 1)[1], side == 0)
            if side == 0:
                out.append([budget, used, None])
                pv = variation(last)
                predicted = pv[1] if len(pv) >= 2 else None
            else:
                out[-1][2] = None if predicted is None else same_move(predicted, move)
            request = [move]
            side = 1 - side
    finally:
        for e in engines:
            e.close()
    return out


def mean(values):
    return sum(values) / len(values) if values else float("nan")


def report_self_play(engine_path, moves):
    print("2. self-play, %d moves, level 40 0:30 0: the first engine's time per move / its budget" % moves)
    rows = {}
    for ponder in (False, True):
        rows[ponder] = self_play(engine_path, ponder, 3000, moves)
    for ponder in (False, True):
        r = rows[ponder]
        ratios = [u / b for b, u, _ in r if b > 0]
        line = "  pondering %-3s: %2d moves, mean ratio %.3f" % ("on" if ponder else "off", len(r), mean(ratios))
        if ponder:
            # The move after a reply counts for the prediction made with the move before it.
            hits = [r[k + 1][1] / r[k + 1][0] for k in range(len(r) - 1) if r[k][2] is True and r[k + 1][0] > 0]
            misses = [r[k + 1][1] / r[k + 1][0] for k in range(len(r) - 1) if r[k][2] is False and r[k + 1][0] > 0]
            made = sum(1 for x in r if x[2] is not None)
            line += "; predicted %d of %d replies (%.0f%%); ratio after a hit %.3f, after a miss %.3f" % (
                sum(1 for x in r if x[2]), made, 100.0 * sum(1 for x in r if x[2]) / max(1, made), mean(hits),
                mean(misses))
        print(line)
    off, on = mean([u / b for b, u, _ in rows[False]]), mean([u / b for b, u, _ in rows[True]])
    print("  time per move with pondering / without: %.3f" % (on / off if off > 0 else float("nan")))


def find_program(name):
    path = shutil.which(name)
    if path:
        return path
    return "/usr/games/" + name if os.access("/usr/games/" + name, os.X_OK) else None


def run_xboard(xboard, xvfb, fairymax, engine, directory, games, tc, ponder, display):
    os.makedirs(os.path.join(directory, "home"))
    os.makedirs(os.path.join(directory, "engine"))
    command = [xvfb, "-a", "-n", str(display), xboard, "-noGUI", "-xexit", "-autoCallFlag", "true",
               "-saveSettingsOnExit", "false", "-fcp", engine, "-fd", os.path.join(directory, "engine"),
               "-scp", fairymax, "-sd", os.path.join(directory, "engine"), "-matchGames", str(games), "-tc", tc,
               "-matchPause", "500", "-testClaims", "true", "-checkMates", "true", "-materialDraws", "true",
               "-adjudicateLossThreshold", "-1000", "-adjudicateDrawMoves", "60", "-soundProgram", "true",
               "-ponderNextMove", "true" if ponder else "false", "-saveGameFile", "games.pgn", "-debug",
               "-nameOfDebugFile", "debug.txt"]
    env = dict(os.environ, HOME=os.path.join(directory, "home"))
    out = open(os.path.join(directory, "xboard.out"), "w")
    return subprocess.Popen(["timeout", "-k", "10", str(120 + 60 * games)] + command, cwd=directory, env=env,
                            stdout=out, stderr=subprocess.STDOUT)


def game_scores(pgn_text):
    """The engine's score (1, 0.5, 0) in each finished game of a PGN file."""
    scores = []
    for chunk in re.split(r"(?m)^(?=\[Event )", pgn_text):
        headers = dict(re.findall(r'(?m)^\[(\w+) "(.*)"\]\s*$', chunk))
        result = headers.get("Result")
        if result not in ("1-0", "0-1", "1/2-1/2"):
            continue
        white = headers.get("White", "").startswith("VelMora")
        scores.append(0.5 if result == "1/2-1/2" else float((result == "1-0") == white))
    return scores


def log_predictions(debug_text):
    """[(predicted, budget ms, used ms)] of the engine's moves in an xboard debug log: predicted is True,
    False or None for the engine's prediction of the reply that led to this move."""
    line_re = re.compile(r"^(\d+) ([<>])first\s*: ?(.*)$")
    move_re = re.compile(r"^[a-h][1-8][a-h][1-8][qrbn]?$")
    out = []
    last_thinking, predicted, clock, asked = "", None, None, None
    hit = None
    for raw in debug_text.splitlines():
        m = line_re.match(raw)
        if not m:
            if raw.startswith("New game"):
                last_thinking, predicted, clock, asked, hit = "", None, None, None, None
            continue
        ms, direction, text = int(m.group(1)), m.group(2), m.group(3).rstrip()
        if direction == ">":
            if text.startswith("time "):
                clock = int(text.split()[1])
            elif move_re.match(text) or text == "go":
                asked = ms
                hit = None if predicted is None or text == "go" else same_move(predicted, text)
                predicted = None
        elif text.startswith("move "):
            if asked is not None and clock is not None:
                out.append((hit, budget_ms(clock), ms - asked))
            pv = variation(last_thinking)
            predicted = pv[1] if len(pv) >= 2 else None
            asked = None
        elif THINKING.match(text):
            last_thinking = text
    return out


def elo(score):
    score = min(max(score, 1e-3), 1 - 1e-3)
    return -400.0 * math.log10(1.0 / score - 1.0)


def report_match(args):
    xboard, xvfb, fairymax = find_program("xboard"), find_program("xvfb-run"), find_program("fairymax")
    if not (xboard and xvfb and fairymax):
        print("3. match: skipped (xboard, xvfb-run and fairymax are needed)")
        return
    engine = os.path.abspath(args.engine)
    root = tempfile.mkdtemp(prefix="velmora-ponder-")
    per = [args.games // args.parallel + (1 if k < args.games % args.parallel else 0) for k in range(args.parallel)]
    runs = []
    base = 300 + (os.getpid() % 100) * 8
    started = time.monotonic()
    for ponder in (True, False):
        for k, games in enumerate(per):
            directory = os.path.join(root, "%s-%d" % ("on" if ponder else "off", k))
            display = base + len(runs)
            runs.append((ponder, directory, run_xboard(xboard, xvfb, fairymax, engine, directory, games, args.tc,
                                                       ponder, display)))
    for _, _, proc in runs:
        proc.wait()
    print("3. match against fairymax, %d games a side at %s, %.0f s:" % (args.games, args.tc, time.monotonic() - started))
    results = {}
    for ponder in (True, False):
        scores, moves = [], []
        for p, directory, _ in runs:
            if p != ponder:
                continue
            for name in ("games.pgn", "debug.txt"):
                path = os.path.join(directory, name)
                text = open(path, errors="replace").read() if os.path.exists(path) else ""
                if name == "games.pgn":
                    scores += game_scores(text)
                else:
                    moves += log_predictions(text)
        results[ponder] = scores
        n = len(scores)
        if n == 0:
            print("  pondering %-3s: no finished game" % ("on" if ponder else "off"))
            continue
        m = mean(scores)
        se = math.sqrt(sum((s - m) ** 2 for s in scores) / n / max(1, n - 1)) if n > 1 else 0.5
        wins, draws = scores.count(1.0), scores.count(0.5)
        print("  pondering %-3s: +%d =%d -%d of %d, score %.3f, Elo %+.0f (95%%: %+.0f to %+.0f)" % (
            "on" if ponder else "off", wins, draws, n - wins - draws, n, m, elo(m), elo(m - 1.96 * se),
            elo(m + 1.96 * se)))
        hits = [u / b for h, b, u in moves if h and b > 0]
        misses = [u / b for h, b, u in moves if h is False and b > 0]
        made = len(hits) + len(misses)
        if ponder and made:
            print("                 predicted %d of %d replies (%.0f%%); time / budget after a hit %.3f, after a miss %.3f"
                  % (len(hits), made, 100.0 * len(hits) / made, mean(hits), mean(misses)))
        elif made:
            print("                 (no pondering) the prediction would have been right for %d of %d replies"
                  % (sum(1 for h, _, _ in moves if h), made))
    if results.get(True) and results.get(False):
        on, off = results[True], results[False]
        diff = elo(mean(on)) - elo(mean(off))

        def elo_se(scores):
            n, m = len(scores), mean(scores)
            se = math.sqrt(sum((s - m) ** 2 for s in scores) / n / max(1, n - 1)) if n > 1 else 0.5
            m = min(max(m, 0.01), 0.99)
            return se * 400.0 / math.log(10) / (m * (1 - m))
        err = 1.96 * math.hypot(elo_se(on), elo_se(off))
        print("  Elo with pondering minus without: %+.0f +- %.0f (95%%, %d + %d games)" % (diff, err, len(on), len(off)))
    print("  logs in %s" % root)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    here = os.path.dirname(os.path.abspath(__file__))
    parser.add_argument("--engine", default=os.path.join(here, "..", "build", "velmora"))
    parser.add_argument("--probes", type=int, default=10, help="\"?\" sent during st 30 searches")
    parser.add_argument("--moves", type=int, default=30, help="moves per side in each self-play game")
    parser.add_argument("--games", type=int, default=12, help="match games with pondering on, and as many off")
    parser.add_argument("--parallel", type=int, default=3, help="xboard processes per setting")
    parser.add_argument("--tc", default="0:10", help="xboard time control per game and side")
    parser.add_argument("--skip-match", action="store_true")
    args = parser.parse_args()
    if not os.access(args.engine, os.X_OK):
        sys.exit("engine %s not found (run make first)" % args.engine)

    delays = probe_move_now(args.engine, args.probes)
    if delays:
        print("1. \"?\" during st 30: %d moves, delay / 0.1 s: median %.3f, largest %.3f" % (
            len(delays), sorted(delays)[len(delays) // 2] / 0.1, max(delays) / 0.1))
    report_self_play(args.engine, args.moves)
    if not args.skip_match:
        report_match(args)
    return 0


if __name__ == "__main__":
    sys.exit(main())
