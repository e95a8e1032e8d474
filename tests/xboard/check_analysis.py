#!/usr/bin/env python3
"""Judge a headless xboard analysis session from its debug log.

Usage: check_analysis.py [--enough] DEBUG_LOG

xboard sends the engine "analyze" and then "." every few seconds for a status
line. Each "." must be answered by a "stat01:" line with no error line, and the
analysis must go on: its depth never falls back (no restart at depth 1) and the
stat01 depths never decrease. Before that, xboard must accept every option the
engine announces ("feature option=..."), and the option values given with
-firstOptions must reach the engine with no error line in answer. With
"option MultiPV=K" sent before "analyze", every depth from 1 on prints K
thinking lines of that depth together, best first, with distinct first moves.
The exit status is 1 on any failure.

With --enough the log is not judged: the exit status is 0 once it holds what
the judgement needs (ANSWERED_NEEDED status requests answered and the lines of
DEPTH_NEEDED depths), else 1, so that a session can be ended as soon as it has
shown enough, however slow the machine.
"""
import re
import sys

ENGINE_LINE = re.compile(r"^(\d+) ([<>])first\s*: ?(.*)$")
THINKING = re.compile(r"^\s*(\d+)\s+(-?\d+)\s+\d+\s+\d+\s+(\S+)")
STAT = re.compile(r"^stat01: (\d+) (\d+) (\d+) (\d+) (\d+)(?: (\S+))?$")
MULTIPV = re.compile(r"^option MultiPV=(\d+)$")
# What a session must show: one status request beyond the two the rules need, and the lines of enough
# depths that the analysis has run past its first iterations (each takes milliseconds on an idle machine).
ANSWERED_NEEDED = 3
DEPTH_NEEDED = 5
# xboard's mate scores: 100000 + N for a mate in N, -100000 - N for being mated in N.
MATE_SCORE = 100000


def read_traffic(path):
    """The (milliseconds, direction, text) lines between xboard and the engine in the log."""
    with open(path, errors="replace") as f:
        return [(int(m.group(1)), m.group(2), m.group(3).rstrip())
                for m in map(ENGINE_LINE.match, f.read().splitlines()) if m]


def check_options(traffic):
    """The failures of the option announcements and of the option commands xboard sent."""
    failures = []
    announced = [text for _, d, text in traffic if d == "<" and text.startswith("feature option=")]
    accepted = [text for _, d, text in traffic if d == ">" and text == "accepted option"]
    rejected = [text for _, d, text in traffic if d == ">" and text.startswith("rejected option")]
    sent = sorted({text for _, d, text in traffic if d == ">" and text.startswith("option ")})
    if not announced:
        failures.append("the engine announced no option")
    if len(accepted) != len(announced) or rejected:
        failures.append("xboard accepted %d of %d options: %s" % (len(accepted), len(announced), rejected))
    if not sent:
        failures.append("xboard sent no option command")
    waiting = False
    for _, direction, text in traffic:
        if direction == ">":
            waiting = text.startswith("option ") or (waiting and text.startswith("accepted"))
        elif waiting and text.startswith("Error"):
            failures.append("the engine answered an option command with %r" % text)
    print("  options: %d announced, %d accepted; sent: %s" % (len(announced), len(accepted), ", ".join(sent)))
    return failures


def analysis_traffic(traffic):
    """The lines from xboard's "analyze" up to its "exit" or "quit" (None without "analyze")."""
    started = [i for i, (_, d, text) in enumerate(traffic) if d == ">" and text == "analyze"]
    if not started:
        return None
    part = traffic[started[0]:]
    for i, (_, direction, text) in enumerate(part):
        if direction == ">" and text in ("exit", "quit"):
            return part[:i]
    return part


def line_groups(part):
    """The thinking lines of the analysis as runs of one depth: [(depth, [(score, first move), ...])]."""
    groups = []
    for _, direction, text in part:
        m = THINKING.match(text) if direction == "<" else None
        if not m:
            continue
        depth = int(m.group(1))
        if not groups or groups[-1][0] != depth:
            groups.append((depth, []))
        groups[-1][1].append((int(m.group(2)), m.group(3)))
    return groups


def rank(score):
    """An order of xboard scores, better higher: a shorter mate beats a longer one."""
    if score >= MATE_SCORE:
        return 2 * MATE_SCORE - score
    if score <= -MATE_SCORE:
        return -2 * MATE_SCORE - score
    return score


def lines_asked(traffic):
    """The K of the last "option MultiPV=K" xboard sent before "analyze" (1 when none)."""
    lines = 1
    for _, direction, text in traffic:
        if direction == ">" and text == "analyze":
            break
        m = MULTIPV.match(text) if direction == ">" else None
        if m:
            lines = int(m.group(1))
    return lines


def check_lines(lines, groups):
    """The failures of the thinking lines: depths 1, 2, 3, ... each once, with lines lines each."""
    failures = []
    depths = [depth for depth, _ in groups]
    if depths != list(range(1, len(depths) + 1)):
        failures.append("the depths of the thinking lines ran %s, not 1, 2, 3, ... once each" % depths)
    if len(depths) < DEPTH_NEEDED:
        failures.append("thinking lines of %d depths (at least %d expected)" % (len(depths), DEPTH_NEEDED))
    for depth, group in groups:
        scores = [score for score, _ in group]
        moves = [move for _, move in group]
        if len(group) != lines:
            failures.append("depth %d printed %d lines, not %d: %s" % (depth, len(group), lines, moves))
        if [rank(s) for s in scores] != sorted((rank(s) for s in scores), reverse=True):
            failures.append("depth %d's lines are not best first: %s" % (depth, scores))
        if len(set(moves)) != len(moves):
            failures.append("depth %d's lines share a first move: %s" % (depth, moves))
    if groups:
        print("  lines: %d a depth asked; depths 1 to %d, the last: %s" % (
            lines, depths[-1], ", ".join("%s %d" % (m, s) for s, m in groups[-1][1])))
    return failures


def check_status_requests(part):
    """The failures of the status requests and of the depths around them."""
    failures = []
    requests = 0
    answered = 0
    waiting_since = None
    last_depth = 0
    stat_depths = []
    for ms, direction, text in part:
        if direction == ">":
            if text == ".":
                requests += 1
                if waiting_since is not None:
                    failures.append("a status request at %d ms was never answered" % waiting_since)
                waiting_since = ms
            continue
        if text.startswith("Error") or "llegal" in text:
            failures.append("the engine answered %r" % text)
        m = STAT.match(text)
        if m:
            if waiting_since is None:
                failures.append("a stat01 line nobody asked for: %r" % text)
            else:
                answered += 1
                print("  '.' at %d ms answered in %d ms: %s" % (waiting_since, ms - waiting_since, text))
            waiting_since = None
            stat_depths.append(int(m.group(3)))
            continue
        m = THINKING.match(text)
        if m:
            depth = int(m.group(1))
            if requests > 0 and depth < last_depth and depth != 0:
                failures.append("the analysis fell back from depth %d to %d after a status request: %r" % (
                    last_depth, depth, text))
            last_depth = max(last_depth, depth)
    if requests < 2:
        failures.append("xboard sent %d status requests (at least 2 expected)" % requests)
    if answered < requests - (1 if waiting_since is not None else 0):
        failures.append("%d of %d status requests answered" % (answered, requests))
    if stat_depths != sorted(stat_depths):
        failures.append("the stat01 depths fell back: %s" % stat_depths)
    print("  analysis: %d status requests, %d answered, depths %s" % (requests, answered, stat_depths))
    return failures


def enough(traffic):
    """True when the session has shown what the judgement needs."""
    part = analysis_traffic(traffic)
    if part is None:
        return False
    answered = sum(1 for _, d, text in part if d == "<" and STAT.match(text))
    complete = [depth for depth, group in line_groups(part) if len(group) >= lines_asked(traffic)]
    return answered >= ANSWERED_NEEDED and len(complete) >= DEPTH_NEEDED


def main():
    if sys.argv[1] == "--enough":
        try:
            return 0 if enough(read_traffic(sys.argv[2])) else 1
        except OSError:
            return 1
    traffic = read_traffic(sys.argv[1])
    failures = check_options(traffic)
    part = analysis_traffic(traffic)
    if part is None:
        failures.append("xboard never sent analyze")
        part = []
    lines = lines_asked(traffic)
    if lines == 1:
        failures.append("xboard sent no option MultiPV before analyze")
    failures += check_lines(lines, line_groups(part))
    failures += check_status_requests(part)
    for f in failures:
        print("  FAIL: analysis: " + f)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
