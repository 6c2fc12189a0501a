#!/usr/bin/env python3
"""The reader of bench/startup_compare.py: it finds the marker in a program's output,
and it gives up in time on a program that says nothing or ends without the marker."""
import importlib.util
import os
import subprocess
import sys
import time

spec = importlib.util.spec_from_file_location(
    "startup_compare", os.path.join(os.path.dirname(os.path.abspath(__file__)), "startup_compare.py"))
compare = importlib.util.module_from_spec(spec)
spec.loader.exec_module(compare)


def read(command, timeout):
    process = subprocess.Popen(command, stdout=subprocess.PIPE, start_new_session=True)
    start = time.monotonic()
    try:
        return compare.until_line(process.stdout, "first-message", timeout), time.monotonic() - start
    except RuntimeError as error:
        return error, time.monotonic() - start
    finally:
        os.killpg(process.pid, 9)  # the shell's children too
        process.wait()


failures = []
# The marker after other lines, in one write or in pieces; the program goes on running.
for command in ["printf 'one\\ntwo\\nfirst-message 12\\nafter\\n'; sleep 600",
                "printf 'one\\nfirst-'; sleep 0.5; printf 'message 12\\n'; sleep 600"]:
    lines, seconds = read(["sh", "-c", command], 30)
    if not isinstance(lines, list) or lines[-1] != "first-message 12\n":
        failures.append("marker not found in %r: %r" % (command, lines))
for name, command in [("silent", ["sleep", "600"]),
                      ("talks without the marker", ["sh", "-c", "while :; do echo busy; sleep 0.1; done"])]:
    outcome, seconds = read(command, 1)
    # The limit is 1 s; a loaded machine may take longer to notice, never the child's 600 s.
    if not isinstance(outcome, RuntimeError) or seconds > 30:
        failures.append("%s: %r after %.1f s" % (name, outcome, seconds))
outcome, seconds = read(["sh", "-c", "echo started; exit 3"], 30)
if not isinstance(outcome, RuntimeError) or "ended" not in str(outcome) or seconds > 30:
    failures.append("ended without the marker: %r after %.1f s" % (outcome, seconds))
for failure in failures:
    print("FAIL:", failure)
print("%d failures" % len(failures))
sys.exit(1 if failures else 0)
