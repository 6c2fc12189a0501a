#!/usr/bin/env bash
# The program on Wayland: Weston's headless backend, a private session bus without a
# tray. It comes up without a GTK warning (no X11 tray icon on a Wayland display), and
# a second start hands its activation token over and ends with status 0, the first
# one bringing its window back.
#   wayland-headless.sh PROGRAM
set -u
program="$1"
command -v weston >/dev/null || { echo "weston is missing (scripts/setup.sh installs it)"; exit 77; }
work=$(mktemp -d)
chmod 700 "$work"
pids=()
cleanup() {
  for ((i = ${#pids[@]} - 1; i >= 0; i--)); do kill "${pids[i]}" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
fail() {
  echo "FAIL: $*"
  for log in "$work"/*.log; do echo "--- $(basename "$log")"; cat "$log"; done
  exit 1
}

export XDG_RUNTIME_DIR="$work"
unset DISPLAY
weston --backend=headless-backend.so --socket=pellokin-wayland --width=1024 --height=700 --idle-time=0 \
  >"$work/weston.log" 2>&1 &
pids+=($!)
for _ in $(seq 1 300); do
  [ -S "$work/pellokin-wayland" ] && break
  sleep 0.1
done
[ -S "$work/pellokin-wayland" ] || fail "weston did not start"
export WAYLAND_DISPLAY=pellokin-wayland GDK_BACKEND=wayland

busInfo=$(dbus-daemon --session --fork --print-address=1 --print-pid=1) || fail "no session bus"
DBUS_SESSION_BUS_ADDRESS=$(sed -n 1p <<<"$busInfo")
pids+=("$(sed -n 2p <<<"$busInfo")")
export DBUS_SESSION_BUS_ADDRESS
export HOME="$work/home" XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data" XDG_CACHE_HOME="$work/cache"
mkdir -p "$HOME"

"$program" 2>"$work/first.log" &
first=$!
pids+=("$first")
for _ in $(seq 1 300); do
  grep -q '加载遮罩已显示' "$work/first.log" && break
  sleep 0.1
done
grep -q '加载遮罩已显示' "$work/first.log" || fail "the window did not come up"
echo "ok: the window came up on Wayland"

XDG_ACTIVATION_TOKEN=pellokin-test-token "$program" >"$work/second.log" 2>&1
status=$?
[ "$status" -eq 0 ] || fail "the second start ended with status $status"
for _ in $(seq 1 100); do
  grep -q '程序再次启动' "$work/first.log" && break
  sleep 0.1
done
grep -q '程序再次启动' "$work/first.log" || fail "the running program did not hear the second start"
echo "ok: a second start ended with status 0 and the running program brought its window back"

kill "$first"
wait "$first" 2>/dev/null
# GDK's own complaints about a compositor without a seat (the headless backend has no
# input devices) are the test desktop's, not the program's.
if grep -E 'Gtk-(CRITICAL|WARNING)|GLib-GObject-(CRITICAL|WARNING)' "$work"/first.log "$work"/second.log; then
  fail "GTK warned"
fi
echo "ok: no GTK warning"
