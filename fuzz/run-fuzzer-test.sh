#!/usr/bin/env bash
# Checks fuzz/run-fuzzer.sh with a target that crashes on a known input:
#  - a run keeps the inputs it found for the next run;
#  - a crash fails the run, and its output alone brings the crashing input back (the
#    commands it prints, run elsewhere, write the same bytes and crash the target).
#   run-fuzzer-test.sh RUN_FUZZER PROBE
set -u
runner=$1 probe=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; exit 1; }
mkdir "$work/seeds" "$work/crash-seeds"
printf 'P' >"$work/seeds/p"

"$runner" "$probe" 3 "$work/seeds" "$work/grown" "$work/findings" >"$work/quiet.out" 2>&1 ||
  fail "a run without a crash failed: $(cat "$work/quiet.out")"
kept=$(find "$work/grown" -type f | wc -l)
[ "$kept" -gt 0 ] || fail "the run kept no input it found"
echo "ok: a run kept $kept inputs for the next one"

# A crashing input with bytes that no log shows as they are.
printf 'PELLOKIN\x00\xff\n\x1b[0m' >"$work/crash-seeds/hostile"
"$runner" "$probe" 3 "$work/crash-seeds" "$work/grown" "$work/findings" >"$work/crash.out" 2>&1 &&
  fail "a crashing input did not fail the run"
block=$(sed -n "/^base64 -d >/,/^EOF$/p" "$work/crash.out")
[ -n "$block" ] || fail "no replay commands in the output: $(cat "$work/crash.out")"
replay=$(grep -F "$probe " "$work/crash.out" | tail -n 1)
[ -n "$replay" ] || fail "no command that runs the target on the input"
mkdir "$work/elsewhere"
(cd "$work/elsewhere" && eval "$block" && cmp -s ./crash-* "$work/crash-seeds/hostile") ||
  fail "the printed input is not the crashing one"
(cd "$work/elsewhere" && eval "$replay" >"$work/replay.out" 2>&1) && fail "the replay did not crash"
grep -q "deadly signal" "$work/replay.out" || fail "the replay did not end in the target's crash"
echo "ok: the log alone replays the crash"
