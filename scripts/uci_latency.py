#!/usr/bin/env python3
"""How fast the engine answers in UCI while it searches, side by side with stockfish when installed.

    scripts/uci_latency.py [ENGINE] [TRIALS]     (default build/velmora, 20 trials)

For each engine: the time from writing "stop" to reading "bestmove" during "go infinite", from
"isready" to "readyok" during a search, and (for engines that ponder) from "ponderhit" to
"bestmove" after a ponder longer than the move's budget. Each figure is the median and the worst
of the trials in milliseconds; the last lines give the engine's medians as ratios to the 10 ms
goal and to stockfish's.
"""
import os
import random
import shutil
import statistics
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from time_per_move import Engine  # noqa: E402


def arrival(e, prefix, timeout=30.0):
    """The time a line starting with prefix arrived; raises when none came in time."""
    line, when = e.wait_for(prefix, timeout)
    if line is None:
        raise TimeoutError("no line starting with %r" % prefix)
    return when


def measure(command, trials, ponder):
    e = Engine(command)
    e.send("uci")
    arrival(e, "uciok")
    e.send("isready")
    arrival(e, "readyok")
    stops, readies, ponderhits = [], [], []
    rng = random.Random(1)
    for i in range(trials):
        e.send("position startpos moves e2e4" if i % 2 else "position startpos")
        e.send("go infinite")
        time.sleep(rng.uniform(0.05, 0.4))
        sent = time.monotonic()
        e.send("isready")
        readies.append((arrival(e, "readyok") - sent) * 1000)
        time.sleep(rng.uniform(0.02, 0.2))
        sent = time.monotonic()
        e.send("stop")
        stops.append((arrival(e, "bestmove") - sent) * 1000)
        if ponder:
            e.send("position startpos moves d2d4 d7d5")
            e.send("go ponder wtime 2000 btime 2000")
            time.sleep(0.3)
            sent = time.monotonic()
            e.send("ponderhit")
            ponderhits.append((arrival(e, "bestmove") - sent) * 1000)
    e.close()
    return stops, readies, ponderhits


def show(name, label, values):
    if values:
        print("  %-10s %-34s median %6.2f ms   worst %6.2f ms" % (name, label, statistics.median(values), max(values)))


def main():
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    engine = sys.argv[1] if len(sys.argv) > 1 else os.path.join(root, "build", "velmora")
    trials = int(sys.argv[2]) if len(sys.argv) > 2 else 20
    stockfish = shutil.which("stockfish") or ("/usr/games/stockfish" if os.path.exists("/usr/games/stockfish") else None)
    print("UCI answers during a search, %d trials each, %d cores" % (trials, os.cpu_count() or 0))
    results = {"velmora": measure([engine], trials, ponder=True)}
    if stockfish:
        results["stockfish"] = measure([stockfish], trials, ponder=False)
    else:
        print("  (stockfish is not installed: no side-by-side figures)")
    for name, (stops, readies, ponderhits) in results.items():
        show(name, "stop -> bestmove (go infinite)", stops)
        show(name, "isready -> readyok (searching)", readies)
        show(name, "ponderhit -> bestmove (late)", ponderhits)
    ours = statistics.median(results["velmora"][0])
    print("velmora stop median / 10 ms goal: %.2f" % (ours / 10.0))
    if "stockfish" in results:
        theirs = statistics.median(results["stockfish"][0])
        print("velmora stop median / stockfish stop median: %.2f" % (ours / theirs if theirs > 0 else float("inf")))
        print("velmora isready median / stockfish isready median: %.2f" % (
            statistics.median(results["velmora"][1]) / max(statistics.median(results["stockfish"][1]), 1e-6)))


if __name__ == "__main__":
    main()
