#!/usr/bin/env bash
# The web view's sandbox in sessions that lack what it needs, as a normal user (root
# makes one for the test and removes it afterwards; run through with-desktop.sh). In
# each case the program comes up with its page, which sends its first bridge message:
#  - a session bus that accepts connections and never answers (GTK and the single
#    instance waited on it for ever; WebKit's D-Bus proxy could not start);
#  - no XDG_RUNTIME_DIR, a dead bus and a cache folder with a long path (WebKit's proxy
#    socket beneath it passed the 108-byte limit, and the program aborted);
#  - a live session bus of the user's own is still the program's: the single instance
#    owns its name there, and the tray icon shows in the notification area;
#  - another process of the same user cannot read the program's memory
#    (/proc/<pid>/mem), while it can read its session bus's.
#   sandbox-session.sh PROGRAM
set -u
program="$1"
. "$(dirname "$0")/../../support/script-helpers.sh"
[ "$(id -u)" -eq 0 ] || { echo "skipped: making a normal user needs root"; exit 77; }
for tool in useradd setpriv python3 /usr/bin/python3 dbus-daemon gdbus; do
  command -v "$tool" >/dev/null || { echo "skipped: $tool is missing"; exit 77; }
done
work=$(mktemp -d)
chmod 755 "$work"
user="pellokin-sandbox-$$"
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill -9 "$pid" 2>/dev/null; done
  wait 2>/dev/null
  for _ in $(seq 50); do userdel "$user" 2>/dev/null && break; sleep 0.2; done
  getent passwd "$user" >/dev/null && echo "WARNING: could not remove the user $user"
  for _ in $(seq 50); do rm -rf "$work" 2>/dev/null && break; sleep 0.2; done
}
trap cleanup EXIT
fail() { fail_showing_logs "$work" "$@"; }
useradd --system --no-create-home --shell /usr/sbin/nologin "$user" || { echo "useradd failed"; exit 1; }
home="$work/home"
mkdir -m 700 "$home" "$work/tmp"
chown "$user:" "$home" "$work/tmp"
# Only what a login would give, as the user; the process id is the program's own.
as_user=(env -i PATH="$PATH" LANG=C.UTF-8 LC_ALL=C.UTF-8 DISPLAY="$DISPLAY" HOME="$home" TMPDIR="$work/tmp"
         setpriv --reuid="$user" --regid="$user" --clear-groups --)
page_talked() { grep -q "原因=OnBrowserWebMessageReceived" "$work/$1.log" 2>/dev/null; }
# Starts the program as the user with the extra variables; waits for its page.
run_case() {
  local name="$1"
  shift
  "${as_user[@]}" env "$@" "$program" >"$work/$name.log" 2>&1 &
  local run=$!
  pids+=("$run")
  wait_until 90 page_talked "$name" || {
    kill -0 "$run" 2>/dev/null || { wait "$run"; echo "the program ended with status $?" >>"$work/$name.log"; }
    fail "$name: the page sent no bridge message"
  }
  kill "$run"
  wait "$run" 2>/dev/null
  echo "ok: $name: the page came up"
}

# 1. A bus that accepts and never answers.
python3 -c '
import socket, sys
s = socket.socket(socket.AF_UNIX); s.bind(sys.argv[1]); s.listen(64)
held = []
while True: held.append(s.accept()[0])
' "$work/silent-bus" &
pids+=($!)
wait_until 10 test -S "$work/silent-bus" || fail "the silent bus did not start"
chmod 666 "$work/silent-bus"
runtime="$work/runtime"
mkdir -m 700 "$runtime"
chown "$user:" "$runtime"
run_case silent-bus DBUS_SESSION_BUS_ADDRESS="unix:path=$work/silent-bus" XDG_RUNTIME_DIR="$runtime"

# 2. No runtime folder, no bus, a cache folder deep enough for WebKit's socket names
#    beneath it to pass the limit.
deep="$home/$(printf 'c%.0s' $(seq 60))/$(printf 'd%.0s' $(seq 40))"
run_case no-runtime DBUS_SESSION_BUS_ADDRESS="unix:path=$work/no-bus" XDG_CACHE_HOME="$deep"

# 3. A live bus of the user's: the single instance takes its name on it.
"${as_user[@]}" dbus-daemon --session --nofork --nopidfile --address="unix:path=$runtime/bus" >"$work/dbus.out" 2>&1 &
pids+=($!)
wait_until 30 test -S "$runtime/bus" || fail "the user's session bus did not start"
bus="unix:path=$runtime/bus"
"${as_user[@]}" env DBUS_SESSION_BUS_ADDRESS="$bus" XDG_RUNTIME_DIR="$runtime" "$program" >"$work/live-bus.log" 2>&1 &
live=$!
pids+=("$live")
wait_until 90 page_talked live-bus || fail "live-bus: the page sent no bridge message"
names=$("${as_user[@]}" gdbus call --address "$bus" --dest org.freedesktop.DBus --object-path /org/freedesktop/DBus \
        --method org.freedesktop.DBus.ListNames)
grep -q "org.pellokin.Pellokin" <<<"$names" || fail "the single instance owns no name on the live bus: $names"
echo "ok: live-bus: the page came up, and the single instance owns its name on the bus"

# The tray icon is in the desktop's notification area (no watcher on this bus: the
# X11 one), also with the shipped program's memory closed.
tray_icon() {
  local t
  for t in $(xdotool search --class trayer 2>/dev/null); do
    xwininfo -tree -id "$t" 2>/dev/null | grep -q '"org.pellokin.Pellokin"' && return 0
  done
  return 1
}
if command -v xdotool >/dev/null && xdotool search --class trayer >/dev/null 2>&1; then
  wait_until 30 tray_icon || fail "live-bus: no tray icon in the notification area"
  echo "ok: live-bus: the tray icon is in the notification area"
fi

# Another process of the same user reads the memory of the user's own session bus, and
# not the program's (a shipped build closes it; root could read both).
read_memory() {
  "${as_user[@]}" /usr/bin/python3 -c '
import sys
pid = sys.argv[1]
try:
    start = int(open(f"/proc/{pid}/maps").readline().split("-")[0], 16)
    with open(f"/proc/{pid}/mem", "rb") as memory:
        memory.seek(start)
        print("read", len(memory.read(16)))
except OSError as error:
    print("refused", error.errno)
' "$1"
}
bus_pid=$(pgrep -u "$user" -x dbus-daemon | head -n 1)
busMemory=$(read_memory "$bus_pid")
[ "$busMemory" = "read 16" ] || fail "the user cannot read the memory of their own bus ($bus_pid: $busMemory): the check sees nothing"
memory=$(read_memory "$live")
[ "${memory%% *}" = refused ] || fail "another process of the user read the program's memory: $memory"
echo "ok: another process of the user cannot read the program's memory ($memory), the bus's it can"
exit 0
