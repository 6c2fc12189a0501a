#!/usr/bin/env bash
# Runs one Windows test program under Wine in a private prefix with its own
# wineserver; its output goes through files and is shown afterwards. The program's
# exit status is the script's. Run through scripts/with-desktop.sh.
#   run-in-wine.sh PROGRAM.exe [arguments...]
set -u
here="$(cd "$(dirname "$0")" && pwd)"
. "$here/wine-session.sh"
wine_session_start || exit 2
trap wine_session_stop EXIT
out=$(mktemp)
err=$(mktemp)
wine_run "$@" >"$out" 2>"$err" </dev/null
status=$?
cat "$out"
cat "$err" >&2
rm -f "$out" "$err"
exit "$status"
