#!/usr/bin/env python3
"""Side-by-side bench runs: an earlier build against the current one, and two table sizes.

Usage: time_to_depth.py BASE_BENCH NEW_BENCH RUNS BASE_NAME

Each round runs both binaries once, the order swapped every round, so that a change of the
machine's load falls on both. Prints the medians and the ratios; the node totals of the two
builds must agree (the same search), else the ratio compares different work.
"""
import re
import statistics
import subprocess
import sys

BENCH = re.compile(r"^bench: (\d+) nodes (\d+) ms (\d+) nps", re.M)


def bench(argv):
    """(nodes, ms, nps) of one bench run."""
    run = subprocess.run(argv, capture_output=True, text=True)
    m = BENCH.search(run.stdout)
    if run.returncode != 0 or not m:
        sys.exit("error: %s gave no bench line (exit status %d)" % (" ".join(argv), run.returncode))
    return int(m.group(1)), int(m.group(2)), int(m.group(3))


def rounds(first, second, runs):
    """The results of both commands over runs alternating rounds."""
    a, b = [], []
    for i in range(runs):
        if i % 2 == 0:
            a.append(bench(first))
            b.append(bench(second))
        else:
            b.append(bench(second))
            a.append(bench(first))
    return a, b


def main():
    base, new, runs, name = sys.argv[1], sys.argv[2], int(sys.argv[3]), sys.argv[4]

    print("== time to depth (bench at its default depth, %d runs each, median search time)" % runs)
    old, cur = rounds([base], [new], runs)
    old_ms = statistics.median(r[1] for r in old)
    cur_ms = statistics.median(r[1] for r in cur)
    nodes_old, nodes_new = {r[0] for r in old}, {r[0] for r in cur}
    print("%-12s %6d ms  (runs: %s)" % (name, old_ms, " ".join(str(r[1]) for r in old)))
    print("%-12s %6d ms  (runs: %s)" % ("current", cur_ms, " ".join(str(r[1]) for r in cur)))
    if nodes_old == nodes_new and len(nodes_new) == 1:
        print("nodes        %d in both (same search)" % nodes_new.pop())
    else:
        print("NODE TOTALS DIFFER: %s %s, current %s" % (name, sorted(nodes_old), sorted(nodes_new)))
    print("speed-up     %.3f x (%s time / current time)" % (old_ms / max(cur_ms, 1), name))

    print("== table size (current bench, %d runs each, median nodes per second)" % runs)
    small, large = rounds([new], [new, "--hash-bits", "23"], runs)
    small_nps = statistics.median(r[2] for r in small)
    large_nps = statistics.median(r[2] for r in large)
    print("default size %9d nps  (%d nodes)" % (small_nps, small[0][0]))
    print("2^23 entries %9d nps  (%d nodes)" % (large_nps, large[0][0]))
    print("ratio        %.3f (2^23 entries / default size)" % (large_nps / max(small_nps, 1)))


if __name__ == "__main__":
    main()
