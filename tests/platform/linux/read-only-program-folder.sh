#!/usr/bin/env bash
# Runs the alarm photo store's read-only tests against a program folder that is really
# read-only (also for root), holding one photo from before it became so. A test that
# skips here fails the run: the folder was meant to be read-only.
#   read-only-program-folder.sh CORE_TESTS
set -u
here=$(cd "$(dirname "$0")" && pwd)
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
mkdir -p "$dir/app/alarm_photos"
printf beside >"$dir/app/alarm_photos/Z9_D7_20260101_000000.jpg"
# The case of a writable photo folder in a read-only program folder needs a folder of
# its own; the in-process run covers it (for root, the run below).
PELLOKIN_TEST_READ_ONLY_APP="$dir/app" "$here/../../support/run-read-only.sh" "$dir/app" \
  "$1" --gtest_filter='AlarmPhotoReadOnlyProgram.*-*.AWritablePhotoFolderBesideStaysInUse' >"$dir/out" 2>&1
status=$?
cat "$dir/out"
[ "$status" -eq 0 ] || exit "$status"
grep -q '\[  PASSED  \] [1-9]' "$dir/out" || { echo "no test ran"; exit 1; }
if grep -q '\[  SKIPPED \]' "$dir/out"; then echo "a test skipped: the folder was writable"; exit 1; fi

# Root skips the in-process case (it writes through the folder's bits): here it runs
# without the capabilities that let it, so the bits hold for it as for any user.
if [ "$(id -u)" -eq 0 ]; then
  drop="-dac_override,-dac_read_search,-fowner,-linux_immutable"
  setpriv --bounding-set "$drop" --inh-caps=-all true 2>/dev/null || { echo "setpriv cannot drop capabilities here"; exit 77; }
  setpriv --bounding-set "$drop" --inh-caps=-all \
    "$1" --gtest_filter='AlarmPhotoReadOnlyProgram.AWritablePhotoFolderBesideStaysInUse' >"$dir/out" 2>&1
  status=$?
  cat "$dir/out"
  [ "$status" -eq 0 ] || exit "$status"
  grep -q '\[  PASSED  \] 1 test' "$dir/out" || { echo "the writable photo folder case did not run"; exit 1; }
fi
echo "ok"
