#!/usr/bin/env python3
"""The search threads measured side by side in one run, the thread counts capped at the machine's cores.

    scripts/smp_bench.py [BUILD_DIR] [ROUNDS] [DEPTH]     (default build, 3 rounds, depth 8)

1. velmora-bench at 1, 2, 4 and 8 threads, the counts taking turns in every round (so that a change
   of the machine's load falls on all): median nodes per second and its ratio to N x the one-thread
   figure (goal >= 0.85 up to 4 threads), and the time to the bench depth against one thread (goal
   >= 1.8 x at 4 threads).
2. The stop's promptness at 1 and 4 threads: "stop" to "bestmove" during "go infinite" (UCI) and "?"
   to "move" during a long search (xboard); median and worst in milliseconds.
3. A UCI "go depth 9" from the start position against the bench, both at one thread: nodes per
   second of the search that looks at its input and of the one that does not.
"""
import os
import random
import re
import statistics
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from time_per_move import Engine  # noqa: E402

BENCH = re.compile(r"^bench: (\d+) nodes (\d+) ms (\d+) nps", re.M)


def bench(build, threads, depth):
    """(nodes, ms, nps) of one velmora-bench run at threads threads, in an empty directory."""
    with tempfile.TemporaryDirectory() as work:
        argv = [os.path.join(build, "velmora-bench"), str(depth), "--threads", str(threads)]
        run = subprocess.run(argv, capture_output=True, text=True, cwd=work)
    m = BENCH.search(run.stdout)
    if run.returncode != 0 or not m:
        sys.exit("error: %s gave no bench line (exit status %d)" % (" ".join(argv), run.returncode))
    return int(m.group(1)), int(m.group(2)), int(m.group(3))


def arrival(e, prefix, timeout=30.0):
    """The time a line starting with prefix arrived; raises when none came in time."""
    line, when = e.wait_for(prefix, timeout)
    if line is None:
        raise TimeoutError("no line starting with %r" % prefix)
    return when


def uci_stops(binary, threads, trials):
    """Milliseconds from "stop" to "bestmove" during "go infinite"."""
    e = Engine(binary)
    e.send("uci", "setoption name Threads value %d" % threads, "isready")
    arrival(e, "readyok")
    rng, stops = random.Random(1), []
    for i in range(trials):
        e.send("position startpos moves e2e4" if i % 2 else "position startpos", "go infinite")
        time.sleep(rng.uniform(0.05, 0.4))
        sent = time.monotonic()
        e.send("stop")
        stops.append((arrival(e, "bestmove") - sent) * 1000)
    e.send("quit")
    e.proc.wait()
    return stops


def xboard_stops(binary, threads, trials):
    """Milliseconds from "?" to "move" during a search with ten minutes a move."""
    e = Engine(binary)
    e.send("xboard", "protover 2", "new", "cores %d" % threads, "force", "st 600", "ping 1")
    arrival(e, "pong 1")
    rng, stops = random.Random(1), []
    for i in range(trials):
        e.send("new", "force", "e2e4" if i % 2 else "d2d4", "go")
        time.sleep(rng.uniform(0.05, 0.4))
        sent = time.monotonic()
        e.send("?")
        stops.append((arrival(e, "move") - sent) * 1000)
    e.send("quit")
    e.proc.wait()
    return stops


def uci_depth_nps(binary, depth):
    """Nodes per second of the last info line of a UCI "go depth" from the start position."""
    e = Engine(binary)
    e.send("uci", "isready")
    arrival(e, "readyok")
    e.send("position startpos", "go depth %d" % depth)
    nps = 0
    while True:
        line, _ = e.wait_for("", 120)
        if line is None or line.startswith("bestmove"):
            break
        m = re.search(r" nps (\d+)", line)
        if m:
            nps = int(m.group(1))
    e.send("quit")
    e.proc.wait()
    return nps


def main():
    build = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else "build")
    rounds = int(sys.argv[2]) if len(sys.argv) > 2 else 3
    depth = int(sys.argv[3]) if len(sys.argv) > 3 else 8
    cores = os.cpu_count() or 1
    counts = [n for n in (1, 2, 4, 8) if n <= cores]
    binary = os.path.join(build, "velmora")

    results = {n: [] for n in counts}
    for r in range(rounds):
        order = counts if r % 2 == 0 else list(reversed(counts))
        for n in order:
            results[n].append(bench(build, n, depth))
    nps1 = statistics.median(x[2] for x in results[1])
    ms1 = statistics.median(x[1] for x in results[1])
    print("bench depth %d, %d rounds, %d cores" % (depth, rounds, cores))
    print("threads  nodes(median)   ms(median)   nps(median)  nps/(N x 1-thread)  time-to-depth x")
    for n in counts:
        nodes = statistics.median(x[0] for x in results[n])
        ms = statistics.median(x[1] for x in results[n])
        nps = statistics.median(x[2] for x in results[n])
        print("%7d  %13d  %11d  %12d  %18.2f  %15.2f" % (n, nodes, ms, nps, nps / (n * nps1), ms1 / ms))

    trials = 10
    print("stop to move, %d trials: median / worst ms" % trials)
    for n in [c for c in (1, 4) if c <= cores]:
        u = uci_stops(binary, n, trials)
        x = xboard_stops(binary, n, trials)
        print("  %d thread(s): UCI stop %.1f / %.1f, xboard ? %.1f / %.1f"
              % (n, statistics.median(u), max(u), statistics.median(x), max(x)))

    uci = uci_depth_nps(binary, 9)
    plain = bench(build, 1, depth)[2]
    print("UCI go depth 9: %d nps; bench: %d nps; ratio %.2f" % (uci, plain, uci / plain if plain else 0))


if __name__ == "__main__":
    main()
