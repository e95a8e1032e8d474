#!/usr/bin/env python3
"""Check from xboard's debug log that the engine (xboard's first engine) pondered.

Usage: check_ponder.py DEBUG_FILE

xboard must have sent "hard", and the engine must have printed thinking lines
between one of its "move" lines and the opponent's next move: the search it
runs on the opponent's time. Prints the share of the engine's moves after
which it pondered; exit status 1 when it never did.
"""
import re
import sys

ENGINE_LINE = re.compile(r"^(\d+) ([<>])first\s*: ?(.*)$")
THINKING = re.compile(r"^\s*\d+\s+-?\d+\s+\d+\s+\d+\b")
MOVE_IN = re.compile(r"^[a-h][1-8][a-h][1-8][qrbn]?$")


def main():
    with open(sys.argv[1], errors="replace") as f:
        traffic = [(m.group(2), m.group(3).rstrip()) for m in map(ENGINE_LINE.match, f.read().splitlines()) if m]
    if not any(d == ">" and t == "hard" for d, t in traffic):
        print("  FAIL: ponder: xboard never sent \"hard\" to the engine")
        return 1
    moves = pondered = 0
    after_move = False
    thought = False
    for direction, text in traffic:
        if direction == "<" and text.startswith("move "):
            moves += 1
            after_move, thought = True, False
        elif after_move and direction == "<" and THINKING.match(text):
            thought = True
        elif after_move and direction == ">" and (MOVE_IN.match(text) or text in ("force", "new", "quit")):
            pondered += thought
            after_move = False
    print("  ponder: the engine thought on the opponent's time after %d of its %d moves" % (pondered, moves))
    if pondered == 0:
        print("  FAIL: ponder: no thinking line on the opponent's time")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
