#!/usr/bin/env python3
"""Start-up of the program against the WebKitGTK floor, in one run.

Each sample starts a program on the same private X display and measures, from the
moment it is spawned, the time until the page's first bridge message reaches the
host: for the program, the trace line of the overlay going away (written on the
first message); for bench/webkit_startup_baseline, its "first-message" line. Both
show the same front end from a custom scheme, each with a fresh data folder. The
runs alternate, which goes first swapping every round, so that both see the same
machine load; each round gives a ratio program / baseline, and the figure to report
is the median of those ratios with their 10th and 90th percentiles (those only from
MIN_PAIRS_FOR_SPREAD pairs on; fewer give too coarse a spread). A program that does not
reach its first message within SAMPLE_TIMEOUT seconds ends the run with its output.

  bench/startup_compare.py [rounds=15]    (run through scripts/with-desktop.sh)
"""
import os
import re
import selectors
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
PROGRAM = os.path.join(ROOT, "build/linux/app/pellokin")
BASELINE = os.path.join(ROOT, "build/linux/bench/webkit_startup_baseline")
FRONTEND = os.path.join(ROOT, "frontend")
FIRST_MESSAGE = "原因=OnBrowserWebMessageReceived"
LOADER_WAIT = re.compile(r"Loader 就绪，实际等待 (\d+) ms")
SAMPLE_TIMEOUT = 60
MIN_PAIRS_FOR_SPREAD = 15


def until_line(stream, marker, timeout=SAMPLE_TIMEOUT):
    """The lines read from stream up to the first one holding marker. Waits at most
    timeout seconds in all, also when the program writes nothing at all, and raises
    RuntimeError with the last lines when the marker does not come in time or the
    stream ends without it."""
    lines, pending = [], b""
    deadline = time.monotonic() + timeout
    with selectors.DefaultSelector() as waiting:
        waiting.register(stream, selectors.EVENT_READ)
        while True:
            left = deadline - time.monotonic()
            if left <= 0 or not waiting.select(left):
                reason = "not within %g s" % timeout
                break
            chunk = os.read(stream.fileno(), 65536)
            if not chunk:
                reason = "the output ended"
                break
            *complete, pending = (pending + chunk).split(b"\n")
            for raw in complete:
                lines.append(raw.decode("utf-8", "replace") + "\n")
                if marker in lines[-1]:
                    return lines
    lines.append(pending.decode("utf-8", "replace"))
    raise RuntimeError("no %r in the output (%s):\n%s" % (marker, reason, "".join(lines[-20:])))


def sample_program():
    data = tempfile.mkdtemp(prefix="pellokin-start-")
    env = dict(os.environ, XDG_DATA_HOME=data, HOME=data)
    start = time.monotonic()
    process = subprocess.Popen([PROGRAM], stderr=subprocess.PIPE, stdout=subprocess.DEVNULL, env=env)
    try:
        lines = until_line(process.stderr, FIRST_MESSAGE)
        elapsed = time.monotonic() - start
    finally:
        process.kill()
        process.wait()
        shutil.rmtree(data, ignore_errors=True)
    waits = [int(m.group(1)) for m in map(LOADER_WAIT.search, lines) if m]
    return elapsed * 1000, waits[0] if waits else None


def sample_baseline():
    data = tempfile.mkdtemp(prefix="baseline-start-")
    start = time.monotonic()
    process = subprocess.Popen([BASELINE, FRONTEND, data], stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
    try:
        until_line(process.stdout, "first-message")
        elapsed = time.monotonic() - start
    finally:
        process.kill()
        process.wait()
        shutil.rmtree(data, ignore_errors=True)
    return elapsed * 1000


def quantile(values, q):
    """The q-quantile (0..1) of values, by linear interpolation between neighbours."""
    ordered = sorted(values)
    at = q * (len(ordered) - 1)
    below = int(at)
    above = min(below + 1, len(ordered) - 1)
    return ordered[below] + (ordered[above] - ordered[below]) * (at - below)


def main():
    rounds = int(sys.argv[1]) if len(sys.argv) > 1 else MIN_PAIRS_FOR_SPREAD
    program, baseline, waits = [], [], []
    sample_program()  # warm the system's caches for both
    sample_baseline()
    for index in range(rounds):
        if index % 2 == 1:
            baseline.append(sample_baseline())
        elapsed, wait = sample_program()
        program.append(elapsed)
        waits.append(wait)
        if index % 2 == 0:
            baseline.append(sample_baseline())
    ratios = [p / b for p, b in zip(program, baseline)]
    p, b = statistics.median(program), statistics.median(baseline)
    print("program  ms: " + " ".join("%.0f" % x for x in program))
    print("baseline ms: " + " ".join("%.0f" % x for x in baseline))
    print("ratios     : " + " ".join("%.3f" % x for x in ratios))
    print("loader wait ms (trace): " + " ".join(str(w) for w in waits))
    print("median program %.0f ms, baseline %.0f ms" % (p, b))
    if len(ratios) >= MIN_PAIRS_FOR_SPREAD:
        print("ratio of pairs: median %.3f, p10 %.3f, p90 %.3f over %d pairs (target <= 1.15)"
              % (quantile(ratios, 0.5), quantile(ratios, 0.1), quantile(ratios, 0.9), len(ratios)))
    else:
        print("ratio of pairs: median %.3f over %d pairs (p10 and p90 from %d pairs on; target <= 1.15)"
              % (quantile(ratios, 0.5), len(ratios), MIN_PAIRS_FOR_SPREAD))


if __name__ == "__main__":
    main()
