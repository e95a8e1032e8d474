#!/usr/bin/env python3
"""Speed of two builds of Velmora, side by side in one run.

Usage: compare_builds.py BASE_BUILD_DIR [BUILD_DIR] [ROUNDS]

Runs velmora-bench and velmora-perft (Kiwipete, depth 5) of both builds in
turn, ROUNDS times each (default 5), alternating so that a change of load on
the machine touches both alike, and prints the median speed of each and the
ratio BUILD_DIR / BASE_BUILD_DIR (above 1: BUILD_DIR is faster). The bench's
node totals must agree: a difference means the searches differ, and the
speed comparison says nothing. BUILD_DIR defaults to build/ of this checkout.
"""
import os
import re
import statistics
import subprocess
import sys
import tempfile

KIWIPETE = "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1"
BENCH = re.compile(r"^bench: (\d+) nodes (\d+) ms (\d+) nps", re.M)
PERFT = re.compile(r"([\d.]+) s, (\d+) leaves/s")


def run(args, cwd):
    done = subprocess.run(args, capture_output=True, text=True, cwd=cwd, check=True)
    return done.stdout + done.stderr


def bench(build, cwd):
    m = BENCH.search(run([os.path.join(build, "velmora-bench")], cwd))
    return int(m.group(1)), int(m.group(3))


def perft(build, cwd):
    m = PERFT.search(run([os.path.join(build, "velmora-perft"), KIWIPETE, "5"], cwd))
    return int(m.group(2))


def main():
    if len(sys.argv) < 2:
        print(__doc__.strip())
        return 2
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    base = os.path.abspath(sys.argv[1])
    new = os.path.abspath(sys.argv[2]) if len(sys.argv) > 2 else os.path.join(root, "build")
    rounds = int(sys.argv[3]) if len(sys.argv) > 3 else 5
    builds = [("base", base), ("new", new)]
    speeds = {(name, kind): [] for name, _ in builds for kind in ("bench", "perft")}
    totals = {}
    # An empty working folder: the engine would read a configuration file from the current one.
    with tempfile.TemporaryDirectory() as cwd:
        for r in range(rounds):
            order = builds if r % 2 == 0 else builds[::-1]
            for name, build in order:
                total, nps = bench(build, cwd)
                totals.setdefault(name, total)
                speeds[(name, "bench")].append(nps)
                speeds[(name, "perft")].append(perft(build, cwd))
    print(f"base: {base}\nnew:  {new}\n{rounds} alternating rounds, medians")
    if totals["base"] != totals["new"]:
        print(f"bench node totals differ: base {totals['base']}, new {totals['new']}")
    else:
        print(f"bench node total {totals['new']} in both")
    for kind, unit in (("bench", "nodes/s"), ("perft", "leaves/s")):
        b = statistics.median(speeds[("base", kind)])
        n = statistics.median(speeds[("new", kind)])
        print(f"{kind:6} base {b:12.0f} {unit}  new {n:12.0f} {unit}  ratio new/base {n / b:.3f}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
