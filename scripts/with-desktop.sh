#!/usr/bin/env bash
# Runs a command on a private X display with a window manager (openbox) and a
# notification area (trayer), then stops all three. The command's exit status is
# the script's. Without a tray: PELLOKIN_NO_TRAY=1.
#   scripts/with-desktop.sh build/linux/app/pellokin
set -euo pipefail

if [ $# -eq 0 ]; then
  echo "usage: $0 command [arguments...]" >&2
  exit 2
fi

for tool in Xvfb openbox; do
  command -v "$tool" >/dev/null || { echo "$0: $tool is missing (scripts/setup.sh installs it)" >&2; exit 2; }
done

screen="${PELLOKIN_SCREEN:-1920x1080x24}"
pids=()
cleanup() {
  for ((i = ${#pids[@]} - 1; i >= 0; i--)); do kill "${pids[i]}" 2>/dev/null || true; done
  wait 2>/dev/null || true
}
trap cleanup EXIT

# -displayfd lets the server choose a free display number and report it.
numberFile=$(mktemp)
Xvfb -displayfd 3 -screen 0 "$screen" -nolisten tcp 3>"$numberFile" >/dev/null 2>&1 &
pids+=($!)
for _ in $(seq 1 100); do
  [ -s "$numberFile" ] && break
  sleep 0.1
done
number=$(head -n 1 "$numberFile")
rm -f "$numberFile"
[ -n "$number" ] || { echo "$0: Xvfb did not start" >&2; exit 2; }
export DISPLAY=":$number"
unset WAYLAND_DISPLAY

openbox >/dev/null 2>&1 &
pids+=($!)
if [ "${PELLOKIN_NO_TRAY:-0}" != "1" ]; then
  command -v trayer >/dev/null || { echo "$0: trayer is missing" >&2; exit 2; }
  trayer --edge top --align right --widthtype request --height 32 --SetDockType true --transparent false \
    >/dev/null 2>&1 &
  pids+=($!)
fi

# Wait until the window manager owns the screen, so that the first window is managed.
for _ in $(seq 1 50); do
  if xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; then break; fi
  sleep 0.1
done
sleep 0.3

set +e
"$@"
status=$?
set -e
exit "$status"
