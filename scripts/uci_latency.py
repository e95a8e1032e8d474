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
import select
import shutil
import statistics
import subprocess
import sys
import time


class Engine:
    def __init__(self, command):
        self.proc = subprocess.Popen(command, stdin=subprocess.PIPE, stdout=subprocess.PIPE, bufsize=0)
        self.buffer = b""

    def send(self, line):
        self.proc.stdin.write((line + "\n").encode())

    def wait_line(self, prefix, timeout=30.0):
        """Reads until a line starting with prefix; returns the time it arrived."""
        end = time.monotonic() + timeout
        while True:
            while b"\n" in self.buffer:
                line, self.buffer = self.buffer.split(b"\n", 1)
                if line.decode(errors="replace").startswith(prefix):
                    return time.monotonic()
            left = end - time.monotonic()
            ready, _, _ = select.select([self.proc.stdout], [], [], max(0.0, left))
            if not ready:
                raise TimeoutError("no line starting with %r" % prefix)
            data = os.read(self.proc.stdout.fileno(), 65536)
            if not data:
                raise EOFError("the engine ended")
            self.buffer += data

    def quit(self):
        self.send("quit")
        self.proc.wait(10)


def measure(command, trials, ponder):
    e = Engine(command)
    e.send("uci")
    e.wait_line("uciok")
    e.send("isready")
    e.wait_line("readyok")
    stops, readies, ponderhits = [], [], []
    rng = random.Random(1)
    for i in range(trials):
        e.send("position startpos moves e2e4" if i % 2 else "position startpos")
        e.send("go infinite")
        time.sleep(rng.uniform(0.05, 0.4))
        sent = time.monotonic()
        e.send("isready")
        readies.append((e.wait_line("readyok") - sent) * 1000)
        time.sleep(rng.uniform(0.02, 0.2))
        sent = time.monotonic()
        e.send("stop")
        stops.append((e.wait_line("bestmove") - sent) * 1000)
        if ponder:
            e.send("position startpos moves d2d4 d7d5")
            e.send("go ponder wtime 2000 btime 2000")
            time.sleep(0.3)
            sent = time.monotonic()
            e.send("ponderhit")
            ponderhits.append((e.wait_line("bestmove") - sent) * 1000)
    e.quit()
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
