#!/usr/bin/env bash
# A time-boxed fuzzing run of one target from its seed corpus (ctest runs each target
# so in CI). New inputs go to a temporary folder; an input that crashes the target is
# kept in FINDINGS_DIR and fails the run. The last lines give the executions made.
#   run-fuzzer.sh FUZZER SECONDS SEED_DIR FINDINGS_DIR
set -u
if [ $# -ne 4 ]; then
  echo "usage: $0 FUZZER SECONDS SEED_DIR FINDINGS_DIR" >&2
  exit 2
fi
fuzzer=$1 seconds=$2 seeds=$3 findings=$4
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$findings"
"$fuzzer" -max_total_time="$seconds" -timeout=30 -print_final_stats=1 -artifact_prefix="$findings/" \
  "$work" "$seeds" 2>"$work.log"
status=$?
# libFuzzer's progress lines are many; the findings and the figures are what count.
grep -E '^(==|SUMMARY|INFO: Seed|Done|stat::|.*(ERROR|Test unit written|runtime error))' "$work.log"
rm -f "$work.log"
exit "$status"
