#!/usr/bin/env python3
"""Start-up of the program against the WebKitGTK floor, in one run.

Each sample starts a program on the same private X display and measures, from the
moment it is spawned, the time until the page's first bridge message reaches the
host: for the program, the trace line of the overlay going away (written on the
first message); for bench/webkit_startup_baseline, its "first-message" line. All show
the same front end from a custom scheme, each with a fresh data folder. The floor
runs its page's process in WebKit's sandbox, as the program does; the same floor
without the sandbox gives the sandbox's own cost apart. Each round runs the three,
the order turning every round, so that all see the same machine load; each round
gives the ratios program / floor and floor / bare floor, and the figures to report
are the medians of those ratios with their 10th and 90th percentiles (goal: the
program within 10 % of the floor; the percentiles only from MIN_PAIRS_FOR_SPREAD
pairs on, fewer give too coarse a spread). A program that does not reach its first
message within SAMPLE_TIMEOUT seconds ends the run with its output.

All runs share one home folder and one session bus, as programs of a desktop
session do (a private bus is started when none is given); each has a data folder of
its own.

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


SESSION = {}  # the environment that every run shares: home folder, session bus


def sample_program():
    data = tempfile.mkdtemp(prefix="pellokin-start-")
    env = dict(os.environ, XDG_DATA_HOME=data, **SESSION)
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


def sample_baseline(sandbox):
    data = tempfile.mkdtemp(prefix="baseline-start-")
    errors = tempfile.TemporaryFile()
    start = time.monotonic()
    process = subprocess.Popen([BASELINE, FRONTEND, data] + (["sandbox"] if sandbox else []),
                               stdout=subprocess.PIPE, stderr=errors, env=dict(os.environ, **SESSION))
    try:
        until_line(process.stdout, "first-message")
        elapsed = time.monotonic() - start
    except RuntimeError:
        errors.seek(0)
        raise RuntimeError("the floor%s gave no first message; its errors:\n%s"
                           % (" (sandboxed)" if sandbox else "", errors.read().decode("utf-8", "replace")))
    finally:
        process.kill()
        process.wait()
        errors.close()
        shutil.rmtree(data, ignore_errors=True)
    return elapsed * 1000


def quantile(values, q):
    """The q-quantile (0..1) of values, by linear interpolation between neighbours."""
    ordered = sorted(values)
    at = q * (len(ordered) - 1)
    below = int(at)
    above = min(below + 1, len(ordered) - 1)
    return ordered[below] + (ordered[above] - ordered[below]) * (at - below)


def summary(ratios):
    if len(ratios) < MIN_PAIRS_FOR_SPREAD:
        return "median %.3f over %d pairs (p10 and p90 from %d pairs on)" % (
            quantile(ratios, 0.5), len(ratios), MIN_PAIRS_FOR_SPREAD)
    return "median %.3f, p10 %.3f, p90 %.3f over %d pairs" % (
        quantile(ratios, 0.5), quantile(ratios, 0.1), quantile(ratios, 0.9), len(ratios))


def start_session():
    """A home folder for the whole run and, without one in the environment, a private
    session bus; returns what to end afterwards."""
    home = tempfile.mkdtemp(prefix="startup-home-")
    SESSION.update(HOME=home, XDG_CACHE_HOME=os.path.join(home, ".cache"),
                   XDG_CONFIG_HOME=os.path.join(home, ".config"))
    bus = None
    if not os.environ.get("DBUS_SESSION_BUS_ADDRESS"):
        bus = subprocess.Popen(["dbus-daemon", "--session", "--nofork", "--print-address=1"],
                               stdout=subprocess.PIPE, env=dict(os.environ, **SESSION))
        SESSION["DBUS_SESSION_BUS_ADDRESS"] = bus.stdout.readline().decode().strip()
    return home, bus


def main():
    rounds = int(sys.argv[1]) if len(sys.argv) > 1 else MIN_PAIRS_FOR_SPREAD
    home, bus = start_session()
    try:
        measure(rounds)
    finally:
        if bus:
            bus.kill()
            bus.wait()
        shutil.rmtree(home, ignore_errors=True)


def measure(rounds):
    program, floor, bare, waits = [], [], [], []

    def run_program():
        elapsed, wait = sample_program()
        program.append(elapsed)
        waits.append(wait)

    runs = [run_program, lambda: floor.append(sample_baseline(True)), lambda: bare.append(sample_baseline(False))]
    sample_program()  # warm the system's caches for all
    sample_baseline(True)
    sample_baseline(False)
    for index in range(rounds):
        for run in runs[index % 3:] + runs[:index % 3]:
            run()
    ratios = [p / f for p, f in zip(program, floor)]
    sandbox = [f / b for f, b in zip(floor, bare)]
    print("program           ms: " + " ".join("%.0f" % x for x in program))
    print("floor (sandboxed) ms: " + " ".join("%.0f" % x for x in floor))
    print("floor (bare)      ms: " + " ".join("%.0f" % x for x in bare))
    print("loader wait ms (trace): " + " ".join(str(w) for w in waits))
    print("medians: program %.0f ms, floor %.0f ms, bare floor %.0f ms"
          % (statistics.median(program), statistics.median(floor), statistics.median(bare)))
    print("program / floor, both sandboxed: " + summary(ratios) + " (goal <= 1.10)")
    print("sandbox's own cost, floor / bare floor: " + summary(sandbox) +
          "; median difference %.0f ms" % statistics.median([f - b for f, b in zip(floor, bare)]))


if __name__ == "__main__":
    main()
