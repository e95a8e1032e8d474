#!/usr/bin/env python3
"""The speed goals side by side in one run, medians over alternating rounds.

Usage: speed_targets.py [BUILD_DIR] [BASE_BUILD_DIR] [ROUNDS] [SECONDS]

  BUILD_DIR       the build measured (default build/ of this checkout)
  BASE_BUILD_DIR  a build of commit d5a9e26 for the time to depth (default: the one
                  scripts/time_to_depth.sh leaves under ${TMPDIR:-/tmp}; skipped when missing)
  ROUNDS          rounds (default 3); every measurement takes its turn in each round
  SECONDS         seconds per searched move (default 3)

Prints one line per goal with the figures, the ratio and the goal:
  - time to depth: the bench at its default depth against d5a9e26 (goal 1.5 x), same node total;
  - perft with bulk counting against Stockfish's "go perft": start position depth 6 and Kiwipete
    depth 5, leaves per second (goal 1.0 x);
  - search nodes per second on both positions against the fastest of hoichess, gnuchess and
    fairymax, read from the xboard thinking lines (goal 2.0 x);
  - the same per thread at 4 threads: Velmora with "cores 4" (its nodes per second over 4) against
    four instances of each other engine searching at once (the mean of their figures).
Engines that are not installed are skipped. Also prints the machine's load average.
"""
import concurrent.futures
import os
import statistics
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from bench_engines import POSITIONS, find, search_figure, stockfish_perft, velmora_perft  # noqa: E402
from time_to_depth import bench  # noqa: E402

BASE_COMMIT = "d5a9e26"
THREADS = 4
OTHERS = {"hoichess": ["-x"], "gnuchess": ["-x"], "fairymax": []}


def default_base(root):
    sha = subprocess.run(["git", "-C", root, "rev-parse", "--short=12", BASE_COMMIT + "^{commit}"],
                         capture_output=True, text=True).stdout.strip()
    return os.path.join(os.environ.get("TMPDIR", "/tmp"), "velmora-base-" + sha, "build")


def median(values):
    values = [v for v in values if v]
    return statistics.median(values) if values else None


def line(goal_name, ours, theirs, goal, what):
    if ours and theirs:
        ratio = ours / theirs
        verdict = "met" if ratio >= goal else "missed"
        print("%-28s %s  ratio %.3f (goal %.1f: %s)" % (goal_name, what, ratio, goal, verdict))
    else:
        print("%-28s %s  ratio n/a" % (goal_name, what))


def concurrent_figure(name, argv, fen, seconds, cwd, copies):
    """Mean nodes per second of copies instances of an engine searching the position at once."""
    with concurrent.futures.ThreadPoolExecutor(copies) as pool:
        runs = [pool.submit(search_figure, name, argv, fen, seconds, cwd) for _ in range(copies)]
        figures = [r.result()[0] for r in runs]
    figures = [f for f in figures if f]
    return sum(figures) / len(figures) if figures else None


def main():
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    build = os.path.abspath(sys.argv[1]) if len(sys.argv) > 1 else os.path.join(root, "build")
    base = os.path.abspath(sys.argv[2]) if len(sys.argv) > 2 else default_base(root)
    rounds = int(sys.argv[3]) if len(sys.argv) > 3 else 3
    seconds = int(sys.argv[4]) if len(sys.argv) > 4 else 3
    base_bench = os.path.join(base, "velmora-bench")
    have_base = os.access(base_bench, os.X_OK)
    stockfish = find("stockfish")
    others = [(n, find(n)) for n in OTHERS if find(n)]
    velmora = [os.path.join(build, "velmora")]

    ttd = {"base": [], "new": [], "nodes": set()}
    perft = {(label, who): [] for label, _, _ in POSITIONS for who in ("velmora", "stockfish")}
    search = {}
    with tempfile.TemporaryDirectory() as cwd:
        for r in range(rounds):
            print("round %d of %d, load average %s" % (r + 1, rounds, " ".join(
                "%.1f" % x for x in os.getloadavg())), flush=True)
            # Time to depth: the two benches in turn, the order swapped every round.
            if have_base:
                order = [("base", base_bench), ("new", os.path.join(build, "velmora-bench"))]
                for who, argv in (order if r % 2 == 0 else order[::-1]):
                    nodes, ms, _ = bench([argv])
                    ttd[who].append(ms)
                    ttd["nodes"].add((who, nodes))
            for label, fen, depth in POSITIONS:
                # Perft, the order swapped every round.
                runs = [("velmora", lambda: velmora_perft(build, fen, depth))]
                if stockfish:
                    runs.append(("stockfish", lambda: stockfish_perft(stockfish, fen, depth)))
                for who, run in (runs if r % 2 == 0 else runs[::-1]):
                    perft[(label, who)].append(run()[1])
                # Search, one thread each, then the per-thread figures at 4 threads.
                engines = [("velmora", velmora, [])] + [(n, [p] + OTHERS[n], []) for n, p in others]
                for name, argv, _ in (engines if r % 2 == 0 else engines[::-1]):
                    search.setdefault((label, name, 1), []).append(search_figure(name, argv, fen, seconds, cwd)[0])
                for name, argv, _ in (engines if r % 2 == 0 else engines[::-1]):
                    if name == "velmora":
                        nps = search_figure(name, argv, fen, seconds, cwd, ["cores %d" % THREADS])[0]
                        nps = nps / THREADS if nps else None
                    else:
                        nps = concurrent_figure(name, argv, fen, seconds, cwd, THREADS)
                    search.setdefault((label, name, THREADS), []).append(nps)

    print("== %d rounds, medians" % rounds)
    if have_base:
        nodes = sorted({n for _, n in ttd["nodes"]})
        same = "same node total %d" % nodes[0] if len(nodes) == 1 else "NODE TOTALS DIFFER: %s" % nodes
        b, n = median(ttd["base"]), median(ttd["new"])
        line("time to depth", b, n, 1.5, "%s %d ms, current %d ms, %s" % (BASE_COMMIT, b, n, same))
    else:
        print("%-28s no build of %s at %s (scripts/time_to_depth.sh makes one)" % ("time to depth", BASE_COMMIT, base))
    for label, _, depth in POSITIONS:
        ours, theirs = median(perft[(label, "velmora")]), median(perft[(label, "stockfish")])
        line("perft %s d%d" % (label, depth), ours, theirs, 1.0,
             "velmora %.1f M, stockfish %s leaves/s" % (ours / 1e6, "%.1f M" % (theirs / 1e6) if theirs else "n/a"))
    for threads in (1, THREADS):
        for label, _, _ in POSITIONS:
            ours = median(search.get((label, "velmora", threads), []))
            figures = {n: median(search.get((label, n, threads), [])) for n, _ in others}
            figures = {n: f for n, f in figures.items() if f}
            fastest = max(figures, key=figures.get) if figures else None
            each = ", ".join("%s %.2f M" % (n, f / 1e6) for n, f in figures.items())
            what = "velmora %.2f M nps%s; %s" % ((ours or 0) / 1e6, " per thread" if threads > 1 else "", each)
            line("search %s %d thread%s" % (label, threads, "s" if threads > 1 else ""), ours,
                 figures.get(fastest), 2.0, what)


if __name__ == "__main__":
    main()
