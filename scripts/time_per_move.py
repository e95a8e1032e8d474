#!/usr/bin/env python3
"""Time per move under a real clock, and how fast the engine hears input while it analyses.

Two engine processes play each other as an xboard interface would drive them: `level`, then before
every move `time` and `otim` with the clocks kept here, and the opponent's move (or `go`). Each
move's time, from the line that asks for it to the engine's `move` line, is printed as a ratio of
the budget the engine gives itself for that clock (a fortieth of the clock, in 10 ms steps). The
hard stop of the search is at two budgets: no ratio may exceed 2.

Then, while one engine analyses, status requests (`.`) are sent at odd moments and the delay to
each `stat01` reply is printed as a ratio of a tenth of a second.

Last, the clock reserve: moves whose planned budget could eat the whole clock (UCI `go movestogo 1`,
an increment larger than the clock, `st` beyond the clock, a `time_adjust` of 99). No move may plan
to leave less than the overhead (UCI Move Overhead 30 ms, xboard 100 ms) plus 5 % of the clock; the
overhead goes on finishing and sending the move, so the time left is printed as a ratio of the 5 %,
which must be at least 1. With --baseline another build runs the same moves in the same run, side by
side.

Usage: scripts/time_per_move.py [--engine build/velmora] [--slow-moves 5] [--fast-moves 15] [--probes 20]
                                [--baseline other/velmora] [--reserve-only]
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

    def __init__(self, command, ini=None):
        """command: the engine's path, or a list of the program and its arguments; ini: the text of a
        configuration file for it, if any."""
        self.dir = tempfile.mkdtemp(prefix="velmora-time-")
        if ini is not None:
            with open(os.path.join(self.dir, "velmora.ini"), "w") as f:
                f.write(ini)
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


# The clock-reserve moves: (name, configuration file, lines before the move, the line asking for it, the
# clock in ms, the overhead in ms, the line prefix of the answer).
RESERVE_CASES = [
    ("UCI movestogo 1, 2 s", None, ["uci", "isready", "position startpos"],
     "go movestogo 1 wtime 2000 btime 2000", 2000, 30, "bestmove"),
    ("UCI movestogo 1, 1 s", None, ["uci", "isready", "position startpos"],
     "go movestogo 1 wtime 1000 btime 1000", 1000, 30, "bestmove"),
    ("UCI increment beyond the clock", None, ["uci", "isready", "position startpos"],
     "go wtime 1500 btime 1500 winc 4000 binc 4000", 1500, 30, "bestmove"),
    ("UCI movetime beyond the clock", None, ["uci", "isready", "position startpos"],
     "go movetime 5000 wtime 2000 btime 2000", 2000, 30, "bestmove"),
    ("xboard increment beyond the clock", None, ["xboard", "new", "level 0 0:02 5", "time 200", "otim 200"],
     "go", 2000, 100, "move "),
    ("xboard st beyond the clock", None, ["xboard", "new", "st 5", "time 300", "otim 300"],
     "go", 3000, 100, "move "),
    ("xboard time_adjust 99", "*time_adjust 99\n", ["xboard", "new", "level 40 0:04 0", "time 400", "otim 400"],
     "go", 4000, 100, "move "),
]


def reserve_move(engine_path, case):
    """The milliseconds one move of the case takes, from the line asking for it to the answer (None: none)."""
    _, ini, setup, ask, _, _, answer = case
    e = Engine(engine_path, ini)
    try:
        e.send(*setup)
        if setup[0] == "uci":
            e.wait_for("readyok", timeout=10.0)
        else:
            e.send("ping 1")
            e.wait_for("pong 1", timeout=10.0)
        start = time.monotonic()
        e.send(ask)
        line, arrived = e.wait_for(answer, timeout=30.0)
        return None if line is None else int((arrived - start) * 1000)
    finally:
        e.close()


def report_reserve(engines):
    """Runs every reserve case on each engine; returns the smallest ratio of time left to reserve."""
    print("clock reserve (time left / 5 % of the clock; at least 1 keeps the reserve):")
    header = "  %-34s %8s %8s" % ("move", "clock ms", "plan max")
    for label, _ in engines:
        header += " %14s %7s" % (label + " used", "ratio")
    print(header)
    smallest = {label: float("inf") for label, _ in engines}
    for case in RESERVE_CASES:
        name, _, _, _, clock, overhead, _ = case
        share = clock * 5 // 100
        row = "  %-34s %8d %8d" % (name, clock, clock - overhead - share)
        for label, path in engines:
            used = reserve_move(path, case)
            if used is None:
                row += " %14s %7s" % ("no move", "-")
                smallest[label] = 0.0
                continue
            ratio = (clock - used) / share
            smallest[label] = min(smallest[label], ratio)
            row += " %14d %7.2f" % (used, ratio)
        print(row)
    for label, _ in engines:
        print("  %s: smallest ratio %.2f (%s)" % (
            label, smallest[label], "every move keeps the reserve" if smallest[label] >= 1.0 else "SOME MOVE EATS IT"))
    return smallest[engines[0][0]]


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    here = os.path.dirname(os.path.abspath(__file__))
    parser.add_argument("--engine", default=os.path.join(here, "..", "build", "velmora"))
    parser.add_argument("--slow-moves", type=int, default=5, help="moves per side at level 40 5 0")
    parser.add_argument("--fast-moves", type=int, default=15, help="moves per side at level 40 0:30 0")
    parser.add_argument("--probes", type=int, default=20, help="status requests while analysing")
    parser.add_argument("--baseline", help="another build whose clock reserve is measured beside it")
    parser.add_argument("--reserve-only", action="store_true", help="only the clock-reserve moves")
    args = parser.parse_args()
    if not os.access(args.engine, os.X_OK):
        sys.exit("engine %s not found (run make first)" % args.engine)
    engines = [("engine", args.engine)]
    if args.baseline:
        if not os.access(args.baseline, os.X_OK):
            sys.exit("baseline %s not found" % args.baseline)
        engines.append(("baseline", args.baseline))
    kept = report_reserve(engines) >= 1.0
    if args.reserve_only:
        return 0 if kept else 1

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
    return 0 if worst <= 2.0 and kept else 1


if __name__ == "__main__":
    sys.exit(main())
