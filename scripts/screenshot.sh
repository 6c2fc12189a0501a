#!/usr/bin/env bash
# Starts the program on a private X display (window manager and tray included),
# waits, saves a PNG of the whole screen and ends the program. The program's trace
# goes to standard error; the launch time is printed first, in the trace's format,
# so that the time to any trace line can be read off.
#   scripts/screenshot.sh [seconds=3] [out.png=screenshot.png] [program=build/linux/app/pellokin]
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
root="$(dirname "$here")"

delay="${1:-3}"
out="${2:-screenshot.png}"
program="${3:-$root/build/linux/app/pellokin}"
[ -x "$program" ] || { echo "$0: $program is not built (cmake --build --preset linux)" >&2; exit 2; }

export PELLOKIN_SHOT_DELAY="$delay" PELLOKIN_SHOT_OUT="$(realpath -m "$out")" PELLOKIN_SHOT_PROGRAM="$program"
exec "$here/with-desktop.sh" bash -c '
  echo "$(date "+%Y-%m-%d %H:%M:%S.%3N") | launch" >&2
  "$PELLOKIN_SHOT_PROGRAM" &
  pid=$!
  sleep "$PELLOKIN_SHOT_DELAY"
  import -window root "$PELLOKIN_SHOT_OUT"
  echo "screenshot: $PELLOKIN_SHOT_OUT" >&2
  kill "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
'
