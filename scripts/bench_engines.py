#!/usr/bin/env python3
"""Speed figures of Velmora and of the chess engines installed beside it.

Usage: bench_engines.py BUILD_DIR SECONDS

Prints, in one run:
  - perft leaf nodes per second on the start position (depth 6) and Kiwipete
    (depth 5) with BUILD_DIR/velmora-perft, and Stockfish's own "go perft"
    on the same positions when Stockfish is installed;
  - the nodes per second of BUILD_DIR/velmora-bench;
  - search nodes per second on both positions at about SECONDS per move,
    read from the thinking lines of Velmora and of hoichess, gnuchess and
    fairymax (those that are installed), each driven over the xboard protocol.
Every comparison ends with the ratio Velmora / other. Nothing is installed;
missing engines are skipped.
"""
import os
import queue
import re
import shutil
import subprocess
import sys
import threading
import time

POSITIONS = [
    ("startpos", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", 6),
    ("kiwipete", "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1", 5),
]

# Thinking line of the xboard protocol: depth, score, time (centiseconds), nodes.
THINKING = re.compile(r"^\s*(\d+)\s+([-+]?\d+)\s+(\d+)\s+(\d+)\b")


def find(name):
    path = shutil.which(name)
    if path:
        return path
    path = "/usr/games/" + name
    return path if os.access(path, os.X_OK) else None


def fmt(nps):
    return "%d nps" % nps if nps is not None else "n/a"


def ratio_line(what, ours, name, theirs, extra=""):
    if ours and theirs:
        ratio = "ratio %.3f" % (ours / theirs)
    else:
        ratio = "ratio n/a"
    print("%-18s velmora %s, %s %s, %s%s" % (what + ":", fmt(ours), name, fmt(theirs), ratio, extra))


class Engine:
    """A child engine process whose output lines are read by a thread."""

    def __init__(self, argv, cwd=None):
        self.proc = subprocess.Popen(argv, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                     stderr=subprocess.STDOUT, text=True, bufsize=1,
                                     cwd=cwd, errors="replace")
        self.lines = queue.Queue()
        threading.Thread(target=self._read, daemon=True).start()

    def _read(self):
        for line in self.proc.stdout:
            self.lines.put((time.monotonic(), line.rstrip("\n")))
        self.lines.put((time.monotonic(), None))

    def send(self, text, pause=0.0):
        try:
            self.proc.stdin.write(text + "\n")
            self.proc.stdin.flush()
        except OSError:
            pass
        if pause:
            time.sleep(pause)

    def wait_for(self, pattern, timeout, seen=None):
        """The first line matching pattern (and its time), or (None, None)."""
        end = time.monotonic() + timeout
        while True:
            left = end - time.monotonic()
            if left <= 0:
                return None, None
            try:
                stamp, line = self.lines.get(timeout=left)
            except queue.Empty:
                return None, None
            if line is None:
                return None, None
            if seen is not None:
                seen.append(line)
            if re.search(pattern, line):
                return line, stamp

    def close(self):
        self.send("quit")
        try:
            self.proc.wait(timeout=2)
        except subprocess.TimeoutExpired:
            self.proc.kill()
            self.proc.wait()


def velmora_perft(build, fen, depth):
    """(leaves, nps) from velmora-perft: its own timing when it prints one."""
    start = time.monotonic()
    run = subprocess.run([build + "/velmora-perft", fen, str(depth)], capture_output=True, text=True)
    wall = time.monotonic() - start
    m = re.search(r"^(\d+)\s*$", run.stdout, re.M)
    if run.returncode != 0 or not m:
        return None, None
    leaves = int(m.group(1))
    own = re.search(r"([\d.]+) s, (\d+) leaves/s", run.stdout + run.stderr)
    return leaves, int(own.group(2)) if own else int(leaves / wall)


def stockfish_perft(path, fen, depth):
    """(leaves, nps) of Stockfish's "go perft", timed from the command to its count."""
    eng = Engine([path])
    try:
        eng.send("uci")
        eng.wait_for(r"^uciok", 10)
        eng.send("isready")
        eng.wait_for(r"^readyok", 10)
        eng.send("position fen " + fen)
        eng.send("isready")
        eng.wait_for(r"^readyok", 10)
        start = time.monotonic()
        eng.send("go perft %d" % depth)
        line, stamp = eng.wait_for(r"^Nodes searched:", 600)
        if not line:
            return None, None
        leaves = int(line.split(":")[1])
        return leaves, int(leaves / max(stamp - start, 1e-6))
    finally:
        eng.close()


def edit_lines(fen):
    """The edit-mode commands for the pieces of a FEN (White, 'c', Black)."""
    white, black = [], []
    for r, row in enumerate(fen.split()[0].split("/")):
        f = 0
        for ch in row:
            if ch.isdigit():
                f += int(ch)
                continue
            square = "abcdefgh"[f] + str(8 - r)
            (white if ch.isupper() else black).append(ch.upper() + square)
            f += 1
    return ["edit", "#"] + white + ["c"] + black + ["."]


def search_figure(name, argv, fen, seconds, cwd=None, extra=()):
    """(nps, depth, seconds) from the last thinking line of one search; extra: lines sent after "post"."""
    eng = Engine(argv, cwd=cwd)
    # gnuchess reads its input so that a line arriving with or just after
    # another can wait unread for the next one: every line it gets is
    # followed by an empty line, which it ignores.
    tail = "\n" if name == "gnuchess" else ""
    pause = 0.15

    def send(text):
        eng.send(text + tail, pause)

    try:
        features = []
        send("xboard")
        send("protover 2")
        send("ping 1")
        eng.wait_for(r"^pong 1|\bdone=1\b", 8, features)
        setboard = name in ("gnuchess", "hoichess") or any(
            re.search(r"\bsetboard=1\b", l) for l in features)
        send("new")
        if name in ("gnuchess", "hoichess"):
            send("easy")
            send("book off")
        send("post")
        for text in extra:
            send(text)
        if name == "fairymax":
            # fairymax stops far short of "st"; a one-move session on a clock
            # of about six times the wanted time makes it think that long.
            clock = int(seconds * 6)
            send("level 1 %d:%02d 0" % (clock // 60, clock % 60))
            send("time %d" % (clock * 100))
            send("otim %d" % (clock * 100))
        else:
            send("st %d" % seconds)
        send("force")
        if setboard:
            send("setboard " + fen)
        else:
            for line in edit_lines(fen):
                eng.send(line)
            time.sleep(pause)
        send("go")
        seen = []
        # gnuchess announces its move as "My move is : X".
        eng.wait_for(r"^move\s+\S|^My move is", seconds * 4 + 20, seen)
        best = None
        for line in seen:
            m = THINKING.match(line)
            if m:
                depth, centis, nodes = int(m.group(1)), int(m.group(3)), int(m.group(4))
                if centis > 0 and (best is None or centis >= best[2]):
                    best = (nodes, depth, centis)
        if not best:
            return None, None, None
        nodes, depth, centis = best
        return int(nodes * 100 / centis), depth, centis / 100.0
    finally:
        eng.close()


def main():
    build, seconds = sys.argv[1], int(sys.argv[2])
    stockfish = find("stockfish")
    others = [(n, find(n)) for n in ("hoichess", "gnuchess", "fairymax")]
    others = [(n, p) for n, p in others if p]

    print("== perft (leaf nodes per second)")
    for label, fen, depth in POSITIONS:
        leaves, ours = velmora_perft(build, fen, depth)
        if stockfish:
            sf_leaves, theirs = stockfish_perft(stockfish, fen, depth)
            check = ""
            if leaves is not None and sf_leaves is not None and leaves != sf_leaves:
                check = "  (LEAF COUNTS DIFFER: velmora %d, stockfish %d)" % (leaves, sf_leaves)
            ratio_line("perft %s d%d" % (label, depth), ours, "stockfish", theirs, check)
        else:
            print("%-18s velmora %s (%s leaves); stockfish not installed" % (
                "perft %s d%d:" % (label, depth), fmt(ours), leaves))

    print("== bench")
    run = subprocess.run([build + "/velmora-bench"], capture_output=True, text=True)
    m = re.search(r"bench: (\d+) nodes (\d+) ms (\d+) nps", run.stdout + run.stderr)
    if m:
        print("bench:             velmora %s nps (%s nodes in %s ms)" % (m.group(3), m.group(1), m.group(2)))
    else:
        print("bench:             no figure (exit status %d)" % run.returncode)

    print("== search (nodes per second from the thinking lines, about %d s per move)" % seconds)
    workdir = build + "/benchmark-run"
    os.makedirs(workdir, exist_ok=True)
    commands = {"hoichess": ["-x"], "gnuchess": ["-x"], "fairymax": []}
    for label, fen, _ in POSITIONS:
        ours, depth, used = search_figure("velmora", [build + "/velmora"], fen, seconds, cwd=workdir)
        print("%-18s velmora %s (depth %s in %s s)" % ("search %s:" % label, fmt(ours), depth, used))
        for name, path in others:
            theirs, depth, used = search_figure(name, [path] + commands[name], fen, seconds, cwd=workdir)
            ratio_line("search %s" % label, ours, name, theirs,
                       " (%s depth %s in %s s)" % (name, depth, used))
    missing = [n for n in ("stockfish", "hoichess", "gnuchess", "fairymax") if not find(n)]
    if missing:
        print("not installed, skipped: " + ", ".join(missing))


if __name__ == "__main__":
    main()
