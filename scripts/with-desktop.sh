#!/usr/bin/env bash
# Runs a command on a private X display with a window manager (openbox) and a
# notification area (trayer), then stops all three. The command's exit status is
# the script's. Without a tray: PELLOKIN_NO_TRAY=1; a bare display without window
# manager and tray: PELLOKIN_NO_WM=1. Screen: PELLOKIN_SCREEN (default 1920x1080x24).
# Unlike xvfb-run -a, the server picks its own free display number, so that runs side
# by side never race for one.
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

# -displayfd lets the server choose a free display number and report it. -noreset:
# by default the server resets whenever its last client leaves, and a client that
# connects during the reset (the window manager, starting while a probe has just
# left) is refused.
numberFile=$(mktemp)
Xvfb -displayfd 3 -screen 0 "$screen" -nolisten tcp -noreset 3>"$numberFile" >/dev/null 2>&1 &
pids+=($!)
for _ in $(seq 1 300); do
  [ -s "$numberFile" ] && break
  sleep 0.1
done
number=$(head -n 1 "$numberFile")
rm -f "$numberFile"
[ -n "$number" ] || { echo "$0: Xvfb did not start" >&2; exit 2; }
export DISPLAY=":$number"
unset WAYLAND_DISPLAY

if [ "${PELLOKIN_NO_WM:-0}" = "1" ]; then
  set +e
  "$@"
  status=$?
  set -e
  exit "$status"
fi

# Each desktop's window manager keeps its log and session files apart, so that
# desktops started side by side (ctest runs several) do not share them.
desktopHome=$(mktemp -d)
openboxLog="$desktopHome/openbox.log"
XDG_CACHE_HOME="$desktopHome/cache" XDG_CONFIG_HOME="$desktopHome/config" openbox >"$openboxLog" 2>&1 &
pids+=($!)
openboxPid=$!
cleanupHome() {
  cleanup
  rm -rf "$desktopHome"
}
trap cleanupHome EXIT

# Wait until the window manager owns the screen, so that the first window is managed.
# A loaded machine can take a while; a desktop without one fails the run plainly.
managed=0
for _ in $(seq 1 300); do
  if xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; then
    managed=1
    break
  fi
  kill -0 "$openboxPid" 2>/dev/null || break
  sleep 0.1
done
if [ "$managed" != 1 ]; then
  echo "$0: the window manager did not start on $DISPLAY:" >&2
  cat "$openboxLog" >&2
  exit 2
fi

if [ "${PELLOKIN_NO_TRAY:-0}" != "1" ]; then
  command -v trayer >/dev/null || { echo "$0: trayer is missing" >&2; exit 2; }
  trayer --edge top --align right --widthtype request --height 32 --SetDockType true --transparent false \
    >/dev/null 2>&1 &
  pids+=($!)
  # Give the notification area the time to put up its window.
  for _ in $(seq 1 300); do
    xdotool search --classname trayer >/dev/null 2>&1 && break
    sleep 0.1
  done
fi
sleep 0.3

set +e
"$@"
status=$?
set -e
exit "$status"
