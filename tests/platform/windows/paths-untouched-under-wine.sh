#!/usr/bin/env bash
# The alarm photo store's refusal of other machines' paths, devices and drive-relative
# forms, watched through Wine's file trace: every such path in the test names
# "pellokin-probe", and no file-system call may show it. The photo that the test saves
# must show up, or the trace watched nothing.
#   paths-untouched-under-wine.sh pellokin_core_tests.exe
set -u
here="$(cd "$(dirname "$0")" && pwd)"
. "$here/ui/wine-session.sh"
wine_session_start || exit 2
trap wine_session_stop EXIT
out=$(mktemp)
trace=$(mktemp)
trap 'rm -f "$out" "$trace"; wine_session_stop' EXIT
WINEDEBUG=+file wine_run "$1" --gtest_filter='AlarmPhotoWindowsPaths.PathsOfOtherMachinesAndDevicesAreRefusedUntouched' \
  >"$out" 2>"$trace" </dev/null
status=$?
cat "$out"
[ "$status" -eq 0 ] || { echo "the test program failed ($status)"; exit 1; }
grep -q ':file:.*A_D_19700101_000000\.jpg' "$trace" || { echo "the file trace shows not even the saved photo"; exit 1; }
touched=$(grep ':file:' "$trace" | grep -i 'pellokin-probe')
if [ -n "$touched" ]; then
  echo "file-system calls named a refused path:"
  echo "$touched" | head -40
  exit 1
fi
echo "$(grep -c ':file:' "$trace") file trace lines, none naming a refused path"
