#!/usr/bin/env python3
"""Judge a headless xboard analysis session from its debug log.

Usage: check_analysis.py DEBUG_LOG

xboard sends the engine "analyze" and then "." every few seconds for a status
line. Each "." must be answered by a "stat01:" line with no error line, and the
analysis must go on: its depth never falls back (no restart at depth 1) and the
stat01 depths never decrease. Before that, xboard must accept every option the
engine announces ("feature option=..."), and the option values given with
-firstOptions must reach the engine with no error line in answer. The exit
status is 1 on any failure.
"""
import re
import sys

ENGINE_LINE = re.compile(r"^(\d+) ([<>])first\s*: ?(.*)$")
THINKING = re.compile(r"^\s*(\d+)\s+-?\d+\s+\d+\s+\d+\b")
STAT = re.compile(r"^stat01: (\d+) (\d+) (\d+) (\d+) (\d+)(?: (\S+))?$")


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


def main():
    with open(sys.argv[1], errors="replace") as f:
        traffic = [(int(m.group(1)), m.group(2), m.group(3).rstrip())
                   for m in map(ENGINE_LINE.match, f.read().splitlines()) if m]
    failures = check_options(traffic)
    started = [i for i, (_, d, text) in enumerate(traffic) if d == ">" and text == "analyze"]
    if not started:
        failures.append("xboard never sent analyze")
    requests = 0
    answered = 0
    waiting_since = None
    last_depth = 0
    stat_depths = []
    for ms, direction, text in traffic[started[0] if started else 0:]:
        if direction == ">":
            if text == ".":
                requests += 1
                if waiting_since is not None:
                    failures.append("a status request at %d ms was never answered" % waiting_since)
                waiting_since = ms
            elif text in ("exit", "quit"):
                break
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
    for f in failures:
        print("  FAIL: analysis: " + f)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
