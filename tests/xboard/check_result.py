#!/usr/bin/env python3
"""Judge a headless xboard game that the engine's own lines end.

Usage: check_result.py LABEL SESSION_DIR RESULT REASON

SESSION_DIR holds debug.txt and xboard.out of one xboard session in which the
engine plays a set-up position that ends at its turn (a mate it gives, or one
it suffers, or a stalemate), xboard's own mate test being off. The game must
end once, on the engine's word, with RESULT (1-0, 0-1 or 1/2-1/2) and a reason
containing REASON: the result line the engine prints after its old text must
bring no second result, no forfeit, no false claim and no error. The exit
status is 1 on any failure.
"""
import re
import sys

GAME_ENDS = re.compile(r"^GameEnds\((\d+), (.*), (\d+)\)$")
ENGINE_LINE = re.compile(r"^\d+ <first\s*: ?(.*)$")
RESULTS = {26: "1-0", 27: "0-1", 28: "1/2-1/2"}
FROM_ENGINE = (1, 5)   # xboard's GE_ENGINE and GE_ENGINE1


def read(path):
    try:
        with open(path, errors="replace") as f:
            return f.read()
    except OSError:
        return ""


def main():
    label, session, result, reason = sys.argv[1:5]
    lines = read(session + "/debug.txt").splitlines()
    failures = []
    ends = [(int(m.group(1)), m.group(2), int(m.group(3)))
            for m in map(GAME_ENDS.match, lines) if m and m.group(2) != "(null)"]
    if not ends:
        failures.append("the game never ended")
    else:
        code, why, who = ends[0]
        print("  %-34s %-7s {%s}" % (label, RESULTS.get(code, "*"), why))
        if RESULTS.get(code) != result or reason not in why:
            failures.append("ended %s {%s}, not %s {... %s ...}" % (RESULTS.get(code, "*"), why, result, reason))
        if who not in FROM_ENGINE:
            failures.append("the end was not the engine's word (GameEnds by %d)" % who)
        for later in ends[1:]:
            if later[0] != code:
                failures.append("a second result: %s {%s}" % (RESULTS.get(later[0], "*"), later[1]))
        for _, why, _ in ends:
            if re.search(r"[Ff]orfeit|[Ii]llegal|[Ff]alse|exited|crash|unexpected", why):
                failures.append("ended by %r" % why)
    for m in map(ENGINE_LINE.match, lines):
        if m and (m.group(1).startswith("Error") or "llegal" in m.group(1)):
            failures.append("the engine said %r" % m.group(1))
    for problem in re.findall(r"(?m)^xboard: (.*(?:first chess program|from first machine).*)$",
                              read(session + "/xboard.out")):
        failures.append("xboard: %s" % problem)
    for f in failures:
        print("  FAIL: %s: %s" % (label, f))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
