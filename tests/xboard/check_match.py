#!/usr/bin/env python3
"""Judge one headless xboard match from its PGN file and its debug log.

Usage: check_match.py LABEL GAMES_EXPECTED MATCH_DIR [POSITION_LABEL ...]

MATCH_DIR holds games.pgn, debug.txt and xboard.out (xboard's own output).
The engine under test is xboard's first engine; its lines are the "<first :"
lines of the debug log. One line per game goes to standard output, followed
by the reasons of every failure. The exit status is 1 when any game failed:
an illegal move, a false claim, a forfeit, a crash, a move of the opponent
that the engine refused, or a loss on time (silent or still searching).
"""
import re
import sys

RESULTS = ("1-0", "0-1", "1/2-1/2", "*")
THINKING = re.compile(r"^\s*\d+\s+[-+]?\d+\s+\d+\s+\d+\b")   # polyglot signs its scores
MOVE_IN = re.compile(r"^[a-h][1-8][a-h][1-8][qrbn]?$")
# To an engine that asked for usermove; xboard logs the word and the move as two writes, each stamped.
USERMOVE_IN = re.compile(r"^usermove (?:\d+ >first\s*: )?[a-h][1-8][a-h][1-8][qrbn]?$")
ENGINE_LINE = re.compile(r"^(\d+) ([<>])(first|second)\s*: ?(.*)$")


def parse_pgn(text):
    games = []
    for chunk in re.split(r"(?m)^(?=\[Event )", text):
        if not chunk.strip():
            continue
        headers = dict(re.findall(r'(?m)^\[(\w+) "(.*)"\]\s*$', chunk))
        body = "\n".join(l for l in chunk.splitlines() if not l.startswith("["))
        body = body.strip()
        reason = ""
        m = re.search(r"\{([^{}]*)\}\s*(1-0|0-1|1/2-1/2|\*)\s*$", body)
        if m:
            reason = m.group(1).strip()
        games.append({"headers": headers, "reason": reason,
                      "moves": san_moves(body, headers)})
    return games


def san_moves(body, headers):
    """(colour, SAN) pairs of the game, colour 'w' or 'b'."""
    body = re.sub(r"\{[^{}]*\}", " ", body)
    body = re.sub(r"\([^()]*\)", " ", body)
    side = "w"
    fen = headers.get("FEN", "")
    if fen and len(fen.split()) > 1 and fen.split()[1] == "b":
        side = "b"
    moves = []
    for tok in body.split():
        if tok in RESULTS:
            break
        m = re.match(r"^(\d+)(\.+)(.*)$", tok)
        if m:
            side = "b" if len(m.group(2)) >= 3 else "w"
            tok = m.group(3)
            if not tok:
                continue
        moves.append((side, tok))
        side = "b" if side == "w" else "w"
    return moves


def split_debug(text):
    """The debug log cut at xboard's "New game (N): ... (c)" markers.

    Returns [(N, engine colour 'w' or 'b', [lines])]. xboard saves no PGN
    record for a game without moves, so the log is the list of games."""
    games = []
    for line in text.splitlines():
        m = re.match(r"^New game \((\d+)\):.*\(([wb])\)\s*$", line)
        if m:
            games.append((int(m.group(1)), m.group(2), []))
        elif games:
            games[-1][2].append(line)
    return games


def game_end(lines):
    """(result, reason, index of the first line after the end) of a game,
    from the first GameEnds line with a reason."""
    for i, line in enumerate(lines):
        m = re.match(r"^GameEnds\((\d+), (.*), \d+\)$", line)
        if m and m.group(2) != "(null)":
            code = int(m.group(1))
            return {26: "1-0", 27: "0-1", 28: "1/2-1/2"}.get(code, "*"), m.group(2), i + 1
    return "*", "no end of game in the debug log", len(lines)


def engine_traffic(lines):
    """[(ms, direction, text)] of the first engine, direction '<' from it."""
    out = []
    for line in lines:
        m = ENGINE_LINE.match(line)
        if m and m.group(3) == "first":
            out.append((int(m.group(1)), m.group(2), m.group(4).rstrip()))
    return out


def judge_time_loss(traffic, end_ms):
    """Why the engine lost on time: 'hang: ...' or 'slow: ...'. traffic
    stops at the end of the game, which xboard declared at end_ms."""
    start = None
    for i, (_, direction, text) in enumerate(traffic):
        if direction == ">" and (text == "go" or MOVE_IN.match(text) or USERMOVE_IN.match(text)):
            start = i
    if start is None:
        return "hang: the engine was never asked to move"
    asked_ms = traffic[start][0]
    after = [t for t in traffic[start + 1:] if t[1] == "<"]
    errors = [t for t in after if t[2].startswith("Error")]
    if errors:
        return "hang: after %r the engine answered %r and then stayed silent" % (
            traffic[start][2], errors[0][2])
    if not any(THINKING.match(t[2]) for t in after):
        return "hang: after %r the engine printed nothing at all" % traffic[start][2]
    last = [t for t in after if t[2].strip()]
    return "slow: it was still searching %.1f s after %r; its last line, %.1f s before the flag: %r" % (
        (end_ms - asked_ms) / 1000.0, traffic[start][2],
        (end_ms - last[-1][0]) / 1000.0 if last else 0.0, last[-1][2].strip()[:60] if last else "")


def main():
    label, expected, match_dir = sys.argv[1], int(sys.argv[2]), sys.argv[3]
    position_labels = sys.argv[4:]

    def read(name):
        try:
            with open(match_dir + "/" + name, errors="replace") as f:
                return f.read()
        except OSError:
            return ""

    records = {}
    for game in parse_pgn(read("games.pgn")):
        try:
            records[int(game["headers"].get("Round", "0"))] = game
        except ValueError:
            pass
    debug = split_debug(read("debug.txt"))
    xboard_out = read("xboard.out")

    failures = []
    warnings = []
    score = {"won": 0, "lost": 0, "drawn": 0}
    finished = 0
    for problem in re.findall(r"(?m)^xboard: (.*(?:first chess program|from first machine).*)$",
                              xboard_out):
        failures.append("%s: xboard: %s" % (label, problem))

    for n, colour, lines in debug:
        ours = "White" if colour == "w" else "Black"
        where = position_labels[n - 1] if n - 1 < len(position_labels) else "start position"
        name = "%s game %d (%s, engine %s)" % (label, n, where, ours)
        result, reason, end = game_end(lines)
        # The flag time: the first time stamp after the end of the game.
        end_ms = next((int(m.group(1)) for m in map(ENGINE_LINE.match, lines[end:]) if m), None)
        record = records.get(n, {"moves": []})
        lost = result == ("0-1" if colour == "w" else "1-0")
        won = result == ("1-0" if colour == "w" else "0-1")
        if result != "*":
            finished += 1
            score["won" if won else "lost" if lost else "drawn"] += 1
        promotions = ["%s%s" % ("" if c == "w" else "...", m) for c, m in record["moves"] if "=" in m]
        print("  %-58s %-7s {%s} %d plies%s" % (
            name, result, reason, len(record["moves"]),
            ", promotions " + " ".join(promotions) if promotions else ""))

        traffic = engine_traffic(lines[:end])
        for _, direction, text in traffic:
            if direction != "<":
                continue
            if "llegal" in text:
                failures.append("%s: the engine claimed an illegal move: %r" % (name, text))
            elif text.startswith("Error (unknown command)"):
                warnings.append("%s: %r" % (name, text))
            elif text.startswith("Error"):
                failures.append("%s: the engine refused xboard's input: %r" % (name, text))
        if any("exited unexpectedly" in l for l in lines):
            failures.append("%s: the engine exited unexpectedly" % name)

        if re.search(r"[Ff]orfeit|[Ii]llegal|[Ff]alse .*claim|exited|crash|unexpected", reason):
            msg = "%s: ended by %r (%s)" % (name, reason, "opponent lost" if won else "engine lost")
            (warnings if won else failures).append(msg)
        elif re.search(r"wins on time|flag fell", reason) and lost:
            why = judge_time_loss(traffic, end_ms if end_ms is not None else traffic[-1][0])
            failures.append("%s: lost on time, %s" % (name, why))
        elif result == "*":
            failures.append("%s: unfinished game {%s}" % (name, reason))

    if finished < expected:
        failures.append("%s: only %d of %d games were played to an end" % (label, finished, expected))
    final = re.findall(r"Match .*: final score .*", xboard_out)
    print("  %s: engine %d won, %d lost, %d drawn%s" % (
        label, score["won"], score["lost"], score["drawn"],
        " (xboard: %s)" % final[-1] if final else ""))
    for w in warnings:
        print("  note: " + w)
    for f in failures:
        print("  FAIL: " + f)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
