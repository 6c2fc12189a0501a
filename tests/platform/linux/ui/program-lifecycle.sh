#!/usr/bin/env bash
# The program on a desktop: its window comes up covered by the loading overlay, the
# window manager's close (Alt+F4) ends it with status 0. Run through with-desktop.sh.
set -u
program="$1"
log=$(mktemp)
trap 'rm -f "$log"' EXIT
"$program" 2>"$log" &
pid=$!
for _ in $(seq 1 300); do
  grep -q '加载遮罩已显示' "$log" && break
  sleep 0.1
done
grep -q '加载遮罩已显示' "$log" || { echo "no overlay"; cat "$log"; kill "$pid"; exit 1; }
window=""
for _ in $(seq 1 150); do
  window=$(xdotool search --sync --onlyvisible --pid "$pid" --name 'Pellokin' 2>/dev/null | head -n 1)
  [ -n "$window" ] && break
  sleep 0.1
done
[ -n "$window" ] || { echo "no window"; kill "$pid"; exit 1; }
# The window may still be coming up (the web view starts while it is shown): a key
# that arrives before the window has the focus is lost, so it is sent again.
for _ in $(seq 1 30); do
  xdotool windowactivate --sync "$window" key --clearmodifiers alt+F4 2>/dev/null
  for _ in $(seq 1 10); do
    kill -0 "$pid" 2>/dev/null || break 2
    sleep 0.1
  done
done
if kill -0 "$pid" 2>/dev/null; then echo "still running after close"; kill "$pid"; exit 1; fi
wait "$pid"
status=$?
cat "$log"
[ "$status" -eq 0 ] || { echo "exit status $status"; exit 1; }
echo "ok: closed cleanly"
