#!/usr/bin/env python3
"""Cost of several best lines: time to depth 8 at MultiPV 1, 3 and 5 on the bench positions.

Usage: multipv_bench.py [ENGINE] [ROUNDS] [DEPTH]

Each search runs in a fresh UCI process (an empty table, fixed keys) from "go depth DEPTH" to its
"bestmove"; each round searches every position at every line count, the order of the counts turned
round from one round to the next, so that a change of the machine's load falls on all of them.
Prints the summed times and nodes per line count and their ratios to one line, side by side; the goal
is about K times the time of one line for K lines, no more.
"""
import os
import statistics
import subprocess
import sys
import time

POSITIONS = [
    ("start", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1"),
    ("kiwipete", "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1"),
    ("italian", "r1bqkb1r/pppp1ppp/2n2n2/4p3/2B1P3/5N2/PPPP1PPP/RNBQK2R w KQkq - 4 4"),
    ("dragon", "r1bq1rk1/pp2ppbp/2np1np1/8/3NP3/2N1BP2/PPPQ2PP/R3KB1R w KQ - 3 9"),
    ("tactics", "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1"),
    ("rook-end", "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1"),
    ("rook-pawns", "8/5pk1/6p1/8/3R4/6P1/5PK1/r7 w - - 0 1"),
    ("pawn-end", "8/8/4k3/8/3PK3/8/8/8 w - - 0 1"),
]
LINES = (1, 3, 5)


def search(engine, fen, lines, depth):
    """(seconds from go to bestmove, nodes of the last info line) of one search in a fresh process."""
    p = subprocess.Popen([engine, "-seed", "1"], stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True, bufsize=1)
    send = lambda line: (p.stdin.write(line + "\n"), p.stdin.flush())
    send("uci")
    send("setoption name MultiPV value %d" % lines)
    send("position fen " + fen)
    send("isready")
    for line in p.stdout:
        if line.startswith("readyok"):
            break
    start = time.monotonic()
    send("go depth %d" % depth)
    nodes = 0
    for line in p.stdout:
        words = line.split()
        if words[:2] == ["info", "depth"] and "nodes" in words:
            nodes = int(words[words.index("nodes") + 1])
        if line.startswith("bestmove"):
            break
    seconds = time.monotonic() - start
    send("quit")
    p.wait()
    return seconds, nodes


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    engine = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "..", "build", "velmora")
    rounds = int(sys.argv[2]) if len(sys.argv) > 2 else 1
    depth = int(sys.argv[3]) if len(sys.argv) > 3 else 8
    times = {k: [] for k in LINES}
    nodes = {k: 0 for k in LINES}
    for r in range(rounds):
        order = LINES if r % 2 == 0 else tuple(reversed(LINES))
        total = {k: 0.0 for k in LINES}
        for name, fen in POSITIONS:
            for k in order:
                seconds, n = search(engine, fen, k, depth)
                total[k] += seconds
                if r == 0:
                    nodes[k] += n
        for k in LINES:
            times[k].append(total[k])
    print("== time to depth %d on the %d bench positions, %d round(s), median of the summed times" %
          (depth, len(POSITIONS), rounds))
    base = statistics.median(times[1])
    for k in LINES:
        t = statistics.median(times[k])
        print("MultiPV %d  %8.2f s  %11d nodes   time %.2f x, nodes %.2f x one line  (goal: about %d x)" %
              (k, t, nodes[k], t / base, nodes[k] / max(nodes[1], 1), k))


if __name__ == "__main__":
    main()
