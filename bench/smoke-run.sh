#!/usr/bin/env bash
# A short run of a benchmark program's ...VsFloor benchmarks (a few pairs each), for
# ctest: it fails when the program fails, runs none of them, or any of them reports an
# error (SkipWithError), which Google Benchmark alone lets end with status 0.
#   smoke-run.sh BENCHMARK_PROGRAM
set -u
program=$1
out=$(mktemp)
trap 'rm -f "$out"' EXIT
PELLOKIN_BENCH_PAIRS=3 "$program" --benchmark_filter='VsFloor(/|$)' --benchmark_out="$out" --benchmark_out_format=json ||
  { echo "FAIL: $program ended with status $?"; exit 1; }
python3 - "$out" <<'PY'
import json, sys
try:
    runs = json.load(open(sys.argv[1]))["benchmarks"]
except ValueError:
    runs = []  # nothing written: no benchmark ran
failed = [r for r in runs if r.get("error_occurred")]
for r in failed:
    print("FAIL: %s: %s" % (r["name"], r.get("error_message", "")))
if not runs:
    print("FAIL: no ...VsFloor benchmark ran")
sys.exit(1 if failed or not runs else 0)
PY
