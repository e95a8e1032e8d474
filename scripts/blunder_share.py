#!/usr/bin/env python3
"""Share of a weakened engine's moves that throw material away, per strength level.

Usage: blunder_share.py [--engine PATH] [--levels 0,5,10,15,20] [--positions N]
                        [--judge-depth D] [--jobs J] [--seed S]

The positions come from games the engine plays against itself from the start
position (UCI, fixed depth, each game opened by a few moves of its lowest level
with its own seed), one position every few plies past the opening; the same set
serves every level. At each level the engine, with Skill Level set, plays each
position as in a game at 10 s + 0.1 s (the clock of the calibration matches).
A full-strength search to the judge depth (deeper than any weakened search)
scores the best move and, with searchmoves, the move played; a move whose score
falls more than 240 engine units (three pawns, a pawn being 80) below the best
counts as a blunder. Scores are read from the UCI lines (hundredths of a pawn,
converted back to the engine's units) and clipped to +-1000 units, so that a
mate missed in a won position is not counted as a lost piece.

Prints, per level: the moves judged, the blunders, their share with a 95 %
interval, the share of moves that differ from the judge's choice, and the mean
loss in engine units.
"""
import argparse
import math
import os
import random
import subprocess
import sys
from concurrent.futures import ThreadPoolExecutor

HERE = os.path.dirname(os.path.abspath(__file__))
PAWN = 80                 # engine units of a pawn
BLUNDER = 3 * PAWN        # more than this lost against the best move is a blunder
CLIP = 1000               # scores beyond this count as this
GAME_CLOCK = "wtime 10000 btime 10000 winc 100 binc 100"


class Uci:
    """One engine process spoken to over UCI."""

    def __init__(self, path, seed, options=()):
        self.p = subprocess.Popen([path, "-seed", str(seed)], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                  stderr=subprocess.DEVNULL, text=True, bufsize=1)
        self.send("uci")
        self.until("uciok")
        for name, value in options:
            self.send("setoption name %s value %s" % (name, value))
        self.send("isready")
        self.until("readyok")

    def send(self, line):
        self.p.stdin.write(line + "\n")
        self.p.stdin.flush()

    def until(self, prefix):
        lines = []
        while True:
            line = self.p.stdout.readline()
            if not line:
                raise RuntimeError("the engine ended")
            lines.append(line.rstrip("\n"))
            if line.startswith(prefix):
                return lines

    def go(self, moves, limits):
        """(best move, score in engine units of the last scored line) of a search from the start position."""
        self.send("position startpos" + (" moves " + " ".join(moves) if moves else ""))
        self.send("go " + limits)
        lines = self.until("bestmove")
        score = None
        for line in lines:
            words = line.split()
            if words[:1] != ["info"] or "score" not in words or "lowerbound" in words or "upperbound" in words:
                continue
            if "multipv" in words and words[words.index("multipv") + 1] != "1":
                continue
            k = words.index("score")
            if words[k + 1] == "cp":
                score = int(words[k + 2]) * PAWN / 100.0
            elif words[k + 1] == "mate":
                score = CLIP if int(words[k + 2]) > 0 else -CLIP
        return lines[-1].split()[1], score

    def close(self):
        try:
            self.send("quit")
            self.p.wait(timeout=10)
        except Exception:
            self.p.kill()


def clip(score):
    return max(-CLIP, min(CLIP, score))


def collect_positions(engine, count, seed):
    """Move lists from the start position: self-play games at depth 4 after a few lowest-level moves."""
    positions = []
    game = 0
    while len(positions) < count:
        rng = random.Random(seed * 1000 + game)
        opener = Uci(engine, rng.randrange(1 << 31), [("Skill Level", 0)])
        player = Uci(engine, seed + game)
        moves = []
        for ply in range(120):
            side = opener if ply < 6 else player
            move, _ = side.go(moves, "depth 4")
            if move in ("0000", "(none)"):
                break
            moves.append(move)
            if ply >= 10 and ply % 5 == 0:
                positions.append(list(moves))
        opener.close()
        player.close()
        game += 1
    return positions[:count]


def judge(engine, positions, depth, seed, jobs, searchmoves=None):
    """(best move, score) of a full-strength search to depth of each position, or of one move of each."""

    def one(index):
        judge_engine = Uci(engine, seed)
        limits = "depth %d" % depth + (" searchmoves %s" % searchmoves[index] if searchmoves else "")
        result = judge_engine.go(positions[index], limits)
        judge_engine.close()
        return result

    with ThreadPoolExecutor(max_workers=jobs) as pool:
        return list(pool.map(one, range(len(positions))))


def play_level(engine, level, positions, seed, jobs):
    """The move the engine plays at the level in each position, on the calibration matches' clock."""

    def one(index):
        player = Uci(engine, seed + index, [("Skill Level", level)])
        move, _ = player.go(positions[index], GAME_CLOCK)
        player.close()
        return move

    with ThreadPoolExecutor(max_workers=jobs) as pool:
        return list(pool.map(one, range(len(positions))))


def judge_level(engine, level, positions, best, depth, seed, jobs):
    """(judged, blunders, differing from the judge's best move, mean loss) of one level over the positions."""
    played = play_level(engine, level, positions, seed, jobs)
    others = [i for i in range(len(positions)) if played[i] != best[i][0]]
    scores = judge(engine, [positions[i] for i in others], depth, seed, jobs, [played[i] for i in others])
    losses = [0.0] * len(positions)
    for i, (_, score) in zip(others, scores):
        if best[i][1] is not None and score is not None:
            losses[i] = max(0.0, clip(best[i][1]) - clip(score))
    blunders = sum(1 for loss in losses if loss > BLUNDER)
    return len(positions), blunders, len(others), sum(losses) / len(losses)


def interval(k, n):
    """95 % Wilson interval of a share k / n."""
    z = 1.96
    p = k / n
    centre = (p + z * z / (2 * n)) / (1 + z * z / n)
    half = z * math.sqrt(p * (1 - p) / n + z * z / (4 * n * n)) / (1 + z * z / n)
    return max(0.0, centre - half), min(1.0, centre + half)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--engine", default=os.path.join(HERE, "..", "build", "velmora"))
    parser.add_argument("--levels", default="0,5,10,15,20")
    parser.add_argument("--positions", type=int, default=120)
    parser.add_argument("--judge-depth", type=int, default=8)
    parser.add_argument("--jobs", type=int, default=4)
    parser.add_argument("--seed", type=int, default=1)
    args = parser.parse_args()
    if not os.access(args.engine, os.X_OK):
        sys.exit("no engine at %s (build it first)" % args.engine)
    positions = collect_positions(args.engine, args.positions, args.seed)
    print("%d positions from self-play; blunder: more than %d units (3 pawns) below the best move at depth %d"
          % (len(positions), BLUNDER, args.judge_depth))
    best = judge(args.engine, positions, args.judge_depth, args.seed, args.jobs)
    print("level  moves  blunders  share   (95 %)          differ  mean loss")
    for level in [int(x) for x in args.levels.split(",")]:
        n, k, differing, mean = judge_level(args.engine, level, positions, best, args.judge_depth, args.seed,
                                            args.jobs)
        low, high = interval(k, n)
        print("%5d  %5d  %8d  %5.1f %%  (%4.1f .. %4.1f %%)  %5.1f %%  %6.1f"
              % (level, n, k, 100.0 * k / n, 100 * low, 100 * high, 100.0 * differing / n, mean))


if __name__ == "__main__":
    main()
