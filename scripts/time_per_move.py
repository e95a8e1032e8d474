#!/usr/bin/env python3
"""Time per move under a real clock, and how fast the engine hears input while it analyses.

Two engine processes play each other as an xboard interface would drive them: `level`, then before
every move `time` and `otim` with the clocks kept here, and the opponent's move (or `go`). Each
move's time, from the line that asks for it to the engine's `move` line, is printed as a ratio of
the budget the engine gives itself for that clock (a fortieth of the clock, in 10 ms steps). The
hard stop of the search is at two budgets: no ratio may exceed 2.

Then, while one engine analyses, status requests (`.`) are sent at odd moments and the delay to
each `stat01` reply is printed as a ratio of a tenth of a second.

Usage: scripts/time_per_move.py [--engine build/velmora] [--slow-moves 5] [--fast-moves 15] [--probes 20]
"""
import argparse
import os
import random
import select
import shutil
import subprocess
import sys
import tempfile
import time


class Engine:
    """One engine process in its own working directory (so no configuration file is read)."""

    def __init__(self, command):
        """command: the engine's path, or a list of the program and its arguments."""
        self.dir = tempfile.mkdtemp(prefix="velmora-time-")
        argv = [command] if isinstance(command, str) else list(command)
        if os.sep in argv[0]:
            argv[0] = os.path.abspath(argv[0])  # the process starts in its own directory
        self.proc = subprocess.Popen(argv, cwd=self.dir, stdin=subprocess.PIPE,
                                     stdout=subprocess.PIPE, bufsize=0)
        self.pending = b""

    def send(self, *lines):
        self.proc.stdin.write("".join(line + "\n" for line in lines).encode())

    def read_line(self, timeout):
        """The next output line, or None when none came within timeout seconds."""
        deadline = time.monotonic() + timeout
        while b"\n" not in self.pending:
            left = deadline - time.monotonic()
            if left <= 0 or not select.select([self.proc.stdout], [], [], left)[0]:
                return None
            chunk = os.read(self.proc.stdout.fileno(), 65536)
            if not chunk:
                return None
            self.pending += chunk
        line, self.pending = self.pending.split(b"\n", 1)
        return line.decode(errors="replace")

    def wait_for(self, prefix, timeout):
        """The first line starting with prefix (blanks before it ignored) and the time it arrived."""
        deadline = time.monotonic() + timeout
        while True:
            line = self.read_line(max(0.0, deadline - time.monotonic()))
            if line is None:
                return None, time.monotonic()
            if line.lstrip().startswith(prefix):
                return line, time.monotonic()

    def close(self):
        try:
            self.send("quit")
            self.proc.wait(timeout=5)
        except (BrokenPipeError, subprocess.TimeoutExpired):
            self.proc.kill()
        shutil.rmtree(self.dir, ignore_errors=True)


def coordinates(text, white):
    """The engine's display text of a move (e2-e4, e4xd5, 0-0, e7-e8q) as the coordinates it reads."""
    text = text.strip()
    if text in ("0-0", "0-0-0"):
        rank = "1" if white else "8"
        return "e" + rank + ("g" if text == "0-0" else "c") + rank
    return text.replace("-", "").replace("x", "")


def budget_ms(clock_cs):
    """The budget the engine takes from `time` with no increment: a fortieth of the clock, in 10 ms steps."""
    return (clock_cs // 40) * 10


def play(engine_path, level, base_cs, moves_per_side):
    """Plays moves_per_side moves for each side; returns [(side, number, budget_ms, used_ms)]."""
    engines = [Engine(engine_path), Engine(engine_path)]   # White, Black
    clocks = [base_cs, base_cs]
    results = []
    try:
        for e in engines:
            e.send("xboard", "protover 2", "new", "level " + level, "post")
        request = ["go"]
        side = 0
        for ply in range(2 * moves_per_side):
            me = engines[side]
            me.send("time %d" % clocks[side], "otim %d" % clocks[1 - side])
            budget = budget_ms(clocks[side])
            start = time.monotonic()
            me.send(*request)
            line, arrived = me.wait_for("move ", timeout=max(60.0, clocks[side] / 100.0))
            if line is None:
                print("  no move from %s at ply %d" % ("White" if side == 0 else "Black", ply + 1))
                break
            used = int((arrived - start) * 1000)
            clocks[side] -= used // 10
            results.append(("White" if side == 0 else "Black", ply // 2 + 1, budget, used))
            move = coordinates(line.split(None, 1)[1], side == 0)
            request = [move]
            side = 1 - side
    finally:
        for e in engines:
            e.close()
    return results


def report_moves(title, results):
    print("%s:" % title)
    print("  %-6s %4s %10s %10s %7s" % ("side", "move", "budget ms", "used ms", "ratio"))
    worst = 0.0
    for side, number, budget, used in results:
        ratio = used / budget if budget > 0 else float("inf")
        worst = max(worst, ratio)
        print("  %-6s %4d %10d %10d %7.2f" % (side, number, budget, used, ratio))
    print("  largest ratio %.3f over %d moves: %s" % (
        worst, len(results), "none exceeds 2" if worst <= 2.0 else "SOME EXCEED 2"))
    return worst


def probe_status(engine_path, probes):
    """Delays from `.` to `stat01` while analysing the start position, in seconds."""
    e = Engine(engine_path)
    delays = []
    try:
        e.send("xboard", "protover 2", "new", "force", "post", "analyze")
        rng = random.Random(14)
        for _ in range(probes):
            time.sleep(rng.uniform(0.05, 0.3))
            start = time.monotonic()
            e.send(".")
            line, arrived = e.wait_for("stat01:", timeout=5.0)
            if line is not None:
                delays.append(arrived - start)
        e.send("exit")
    finally:
        e.close()
    return delays


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    here = os.path.dirname(os.path.abspath(__file__))
    parser.add_argument("--engine", default=os.path.join(here, "..", "build", "velmora"))
    parser.add_argument("--slow-moves", type=int, default=5, help="moves per side at level 40 5 0")
    parser.add_argument("--fast-moves", type=int, default=15, help="moves per side at level 40 0:30 0")
    parser.add_argument("--probes", type=int, default=20, help="status requests while analysing")
    args = parser.parse_args()
    if not os.access(args.engine, os.X_OK):
        sys.exit("engine %s not found (run make first)" % args.engine)

    worst = 0.0
    worst = max(worst, report_moves("level 40 5 0 (each move's time / its budget)",
                                    play(args.engine, "40 5 0", 30000, args.slow_moves)))
    worst = max(worst, report_moves("level 40 0:30 0 (each move's time / its budget)",
                                    play(args.engine, "40 0:30 0", 3000, args.fast_moves)))
    delays = probe_status(args.engine, args.probes)
    if delays:
        print("status request while analysing: %d answered, delay / 0.1 s: median %.3f, largest %.3f" % (
            len(delays), sorted(delays)[len(delays) // 2] / 0.1, max(delays) / 0.1))
    print("time per move: largest ratio to the budget %.3f (%s)" % (
        worst, "within two budgets" if worst <= 2.0 else "beyond two budgets"))
    return 0 if worst <= 2.0 else 1


if __name__ == "__main__":
    sys.exit(main())
