#!/usr/bin/env bash
# A time-boxed fuzzing run of one target from its seed corpus and what earlier runs
# found (ctest runs each target so in CI). New inputs go to GROWN_DIR, which stays
# between runs (fuzz/merge-corpus.sh takes what is worth keeping into the committed
# corpus). An input that crashes the target is kept in FINDINGS_DIR and fails the run;
# the run prints it in base64 with the commands that replay it, so that a crash found
# in CI can be replayed from its log alone. The last lines give the executions made.
#   run-fuzzer.sh FUZZER SECONDS SEED_DIR GROWN_DIR FINDINGS_DIR
set -u
if [ $# -ne 5 ]; then
  echo "usage: $0 FUZZER SECONDS SEED_DIR GROWN_DIR FINDINGS_DIR" >&2
  exit 2
fi
fuzzer=$1 seconds=$2 seeds=$3 grown=$4 findings=$5
log=$(mktemp)
trap 'rm -f "$log"' EXIT
mkdir -p "$grown" "$findings"
before=$(date +%s)
"$fuzzer" -max_total_time="$seconds" -timeout=30 -print_final_stats=1 -artifact_prefix="$findings/" \
  "$grown" "$seeds" 2>"$log"
status=$?
# libFuzzer's progress lines are many; the findings and the figures are what count.
grep -E '^(==|SUMMARY|INFO: Seed|Done|stat::|.*(ERROR|Test unit written|runtime error))' "$log"
echo "grown corpus: $(find "$grown" -type f | wc -l) inputs in $grown"
if [ "$status" -ne 0 ]; then
  # The inputs this run wrote (crash-, leak-, timeout-, oom-, slow-unit- files).
  find "$findings" -maxdepth 1 -type f -newermt "@$((before - 1))" -print | sort | while read -r input; do
    name=$(basename "$input")
    echo "--- finding $name ($(stat -c %s "$input") bytes), kept in $input; replay it with:"
    echo "base64 -d >$name <<'EOF'"
    base64 -w 76 "$input"
    echo "EOF"
    echo "$fuzzer $name"
  done
fi
exit "$status"
