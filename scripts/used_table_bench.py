#!/usr/bin/env python3
"""How fast a UCI process that has played a game analyses, against a process that has done nothing.

    scripts/used_table_bench.py [--engine build/velmora] [--trials 5] [--plies 80] [--movetime 100] [--depth 8]
                                [--seed 7] [--moves]

Each trial runs two processes, one after the other. The fresh one gets `position startpos` and
`go depth 8` at once. The used one first plays a game against itself as python-chess drives an
engine whose board was set up from a FEN: for every ply a `position fen` of the current position
(and no `ucinewgame`), then `go movetime 100`; the script plays the best move on its own board and
writes the next FEN. After the 80 plies the used process gets the same `position startpos` and
`go depth 8`. With --moves the game is sent as python-chess sends a board played from the start
(`position startpos moves ...`), and the analysis comes as the start of another game without
`ucinewgame`. The time from `go` to `bestmove` is measured in both; the last lines give the medians
and the used process's median as a ratio of the fresh one's (the goal is at most 1.2), and the same
for the nodes of the last depth.
"""
import argparse
import os
import re
import statistics
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from time_per_move import Engine  # noqa: E402

START_FEN = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1"


class Board:
    """A board that plays moves known to be legal and writes the FEN of the result."""

    def __init__(self, fen):
        placement, side, castling, ep, halfmove, fullmove = fen.split()
        self.squares = {}
        for rank_index, row in enumerate(placement.split("/")):
            file = 0
            for c in row:
                if c.isdigit():
                    file += int(c)
                else:
                    self.squares["abcdefgh"[file] + str(8 - rank_index)] = c
                    file += 1
        self.white = side == "w"
        self.castling = "" if castling == "-" else castling
        self.ep = ep
        self.halfmove = int(halfmove)
        self.fullmove = int(fullmove)

    def play(self, move):
        """Plays a UCI move: castling as the king's move, en passant, promotion."""
        origin, target, promotion = move[0:2], move[2:4], move[4:]
        piece = self.squares.pop(origin)
        captured = self.squares.pop(target, None)
        if piece in "Pp" and target == self.ep:
            captured = self.squares.pop(target[0] + origin[1])
        if piece in "Kk" and abs(ord(target[0]) - ord(origin[0])) == 2:
            rook_from, rook_to = ("h", "f") if target[0] == "g" else ("a", "d")
            self.squares[rook_to + origin[1]] = self.squares.pop(rook_from + origin[1])
        if promotion:
            piece = promotion.upper() if self.white else promotion.lower()
        self.squares[target] = piece
        lost = {"e1": "KQ", "e8": "kq", "h1": "K", "a1": "Q", "h8": "k", "a8": "q"}
        for square in (origin, target):
            self.castling = "".join(r for r in self.castling if r not in lost.get(square, ""))
        self.ep = "-"
        if piece in "Pp" and abs(int(target[1]) - int(origin[1])) == 2:
            # Only a square a pawn can capture on, as python-chess writes it.
            enemy = "p" if self.white else "P"
            beside = [chr(ord(target[0]) + d) + target[1] for d in (-1, 1)]
            if any(self.squares.get(s) == enemy for s in beside):
                self.ep = target[0] + str((int(origin[1]) + int(target[1])) // 2)
        self.halfmove = 0 if piece in "Pp" or captured else self.halfmove + 1
        if not self.white:
            self.fullmove += 1
        self.white = not self.white

    def fen(self):
        rows = []
        for rank in range(8, 0, -1):
            row, empty = "", 0
            for file in "abcdefgh":
                piece = self.squares.get(file + str(rank))
                if piece is None:
                    empty += 1
                    continue
                row += (str(empty) if empty else "") + piece
                empty = 0
            rows.append(row + (str(empty) if empty else ""))
        return "%s %s %s %s %d %d" % ("/".join(rows), "w" if self.white else "b", self.castling or "-", self.ep,
                                      self.halfmove, self.fullmove)


def start(command):
    e = Engine(command)
    e.send("uci", "isready")
    if e.wait_for("readyok", 30)[0] is None:
        raise RuntimeError("no readyok")
    return e


def search(e, go):
    """Sends go; returns (seconds to bestmove, the best move, nodes of the last info line)."""
    sent = time.monotonic()
    e.send(go)
    nodes = 0
    while True:
        line, when = e.wait_for("", 600)
        if line is None:
            raise TimeoutError("no bestmove after " + go)
        found = re.search(r" nodes (\d+) ", line)
        if line.startswith("info depth") and found:
            nodes = int(found.group(1))
        if line.startswith("bestmove"):
            return when - sent, line.split()[1], nodes


def play_game(e, plies, movetime, by_moves):
    """Plays up to plies moves, each position sent as a FEN (or as the start position and the moves so
    far); returns the plies played."""
    board = Board(START_FEN)
    moves = []
    for ply in range(plies):
        e.send("position startpos moves " + " ".join(moves) if by_moves and moves else
               "position startpos" if by_moves else "position fen " + board.fen())
        _, move, _ = search(e, "go movetime %d" % movetime)
        if move == "0000":
            return ply
        board.play(move)
        moves.append(move)
    return plies


def main():
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--engine", default=os.path.join(root, "build", "velmora"))
    parser.add_argument("--trials", type=int, default=5)
    parser.add_argument("--plies", type=int, default=80)
    parser.add_argument("--movetime", type=int, default=100)
    parser.add_argument("--depth", type=int, default=8)
    parser.add_argument("--seed", type=int, default=7, help="the hash-key seed of both processes")
    parser.add_argument("--moves", action="store_true",
                        help="send the game as the start position and its moves, as python-chess does for a board"
                             " played from the start")
    args = parser.parse_args()
    command = [args.engine, "-seed", str(args.seed)]
    go = "go depth %d" % args.depth
    fresh_times, used_times, fresh_nodes, used_nodes = [], [], [], []
    print("start position to depth %d: fresh process, and after a %d-ply game of %s lines" %
          (args.depth, args.plies, "position startpos moves" if args.moves else "position fen"))
    for trial in range(args.trials):
        fresh = start(command)
        fresh.send("position startpos")
        seconds, _, nodes = search(fresh, go)
        fresh.close()
        fresh_times.append(seconds)
        fresh_nodes.append(nodes)
        used = start(command)
        played = play_game(used, args.plies, args.movetime, args.moves)
        used.send("position startpos")
        seconds, _, nodes = search(used, go)
        used.close()
        used_times.append(seconds)
        used_nodes.append(nodes)
        print("  trial %d: fresh %7.3f s %9d nodes   used (%d plies) %7.3f s %9d nodes" %
              (trial + 1, fresh_times[-1], fresh_nodes[-1], played, used_times[-1], used_nodes[-1]))
    fresh_median, used_median = statistics.median(fresh_times), statistics.median(used_times)
    print("median time: fresh %.3f s, used %.3f s" % (fresh_median, used_median))
    print("used / fresh time (medians): %.2f (goal: at most 1.20)" % (used_median / fresh_median))
    print("used / fresh nodes (medians): %.2f" % (statistics.median(used_nodes) / statistics.median(fresh_nodes)))


if __name__ == "__main__":
    main()
