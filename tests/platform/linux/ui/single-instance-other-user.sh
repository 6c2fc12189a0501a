#!/usr/bin/env bash
# Without a session bus, another local user can neither stop the program from starting
# nor make the running instance hold descriptors (run as root through with-desktop.sh;
# a second, real user is made for the test and removed afterwards):
#  - the other user takes the fallback folder in the temporary folder first and listens
#    there, accepting and never answering: the program still starts, at once;
#  - the other user tries hundreds of connections to the running instance's socket:
#    every one is refused, and the instance holds no more descriptors than before;
#  - a later start of the user's own is still handed over.
#   single-instance-other-user.sh PROGRAM
set -u
program="$1"
. "$(dirname "$0")/../../../support/script-helpers.sh"
[ "$(id -u)" -eq 0 ] || { echo "skipped: making a second user needs root"; exit 77; }
command -v useradd >/dev/null && test -x /usr/bin/python3 >/dev/null || { echo "skipped: no useradd or python3"; exit 77; }
work=$(mktemp -d)
chmod 755 "$work"
other="pellokin-other-$$"
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill -9 "$pid" 2>/dev/null; done
  wait 2>/dev/null
  # The user goes once nothing of theirs runs any more; the web view's helpers may
  # still be writing into the work folder for a moment.
  for _ in $(seq 50); do userdel "$other" 2>/dev/null && break; sleep 0.2; done
  getent passwd "$other" >/dev/null && echo "WARNING: could not remove the user $other"
  for _ in $(seq 50); do rm -rf "$work" 2>/dev/null && break; sleep 0.2; done
}
trap cleanup EXIT
fail() { fail_showing_logs "$work" "$@"; }
useradd --system --no-create-home --shell /usr/sbin/nologin "$other" || { echo "useradd failed"; exit 1; }
# The other user's programs, run in place (the process id is the program's own).
as_other=(setpriv --reuid="$other" --regid="$other" --clear-groups --)

export HOME="$work/home" XDG_DATA_HOME="$work/data" XDG_CONFIG_HOME="$work/config" XDG_CACHE_HOME="$work/cache"
mkdir -p "$HOME"
export DBUS_SESSION_BUS_ADDRESS="unix:path=$work/no-bus"  # nothing listens: no session bus
unset DESKTOP_STARTUP_ID XDG_ACTIVATION_TOKEN
export LC_ALL=C.UTF-8 LANGUAGE=
traced() { grep -q "$2" "$work/$1.log"; }
start() {
  "$program" 2>"$work/$1.log" &
  started=$!
  pids+=("$started")
}
descriptors() { ls "/proc/$1/fd" 2>/dev/null | wc -l; }

# 1. No runtime folder: the other user made the fallback folder first and waits in it
#    (a temporary folder of the test's own, open to everybody as /tmp is).
export TMPDIR="$work/tmp"
mkdir -m 1777 "$TMPDIR"
taken="$TMPDIR/pellokin-$(id -u)"
"${as_other[@]}" mkdir -m 0777 "$taken" || fail "the other user could not make $taken"
key=$(printf '%s' "$DISPLAY" | sed 's/\.[0-9]*$//; s/:/_3A/g')
socket="$taken/org.pellokin.Pellokin.instance.$key"
# It listens, accepting and never answering, at the socket's name in that folder and
# at the abstract name that anyone could compute (where the instance once listened).
"${as_other[@]}" /usr/bin/python3 -c '
import selectors, socket, sys
listening = selectors.DefaultSelector()
for name in sys.argv[1:]:
    s = socket.socket(socket.AF_UNIX); s.bind(chr(0) + name[1:] if name[0] == "@" else name); s.listen(64)
    listening.register(s, selectors.EVENT_READ)
held = []
while True:
    for key, _ in listening.select():
        held.append(key.fileobj.accept()[0])
' "$socket" "@org.pellokin.Pellokin.instance.$(id -u).$key" &
listener=$!
pids+=("$listener")
listening() { test -S "$socket" && grep -q "@org.pellokin.Pellokin.instance.$(id -u).$key" /proc/net/unix; }
wait_until 10 listening || fail "the other user is not listening"
env -u XDG_RUNTIME_DIR "$program" 2>"$work/taken.log" &
blocked=$!
pids+=("$blocked")
wait_until 30 traced taken '主窗体构造完成' || fail "a folder of another user's blocked the start"
echo "ok: the other user's folder and socket did not hold the start"
kill "$blocked"
wait "$blocked" 2>/dev/null

# 2. A private runtime folder: the other user reaches nothing of the running instance.
runtime="$work/runtime"
mkdir -m 0700 "$runtime"
export XDG_RUNTIME_DIR="$runtime"
start first
first=$started
# Counted once the page has sent its first bridge message: the web view and its
# processes are up, and the count no longer grows by itself.
wait_until 60 traced first '原因=OnBrowserWebMessageReceived' || fail "the first instance's page sent no bridge message"
before=$(descriptors "$first")
own="$runtime/org.pellokin.Pellokin.instance.$key"
[ -S "$own" ] || fail "no socket at $own"
kill "$listener"
wait "$listener" 2>/dev/null
grep -q '@org.pellokin' /proc/net/unix && fail "an abstract socket of the program is still there"
refused=$("${as_other[@]}" /usr/bin/python3 -c '
import socket, sys
refused = 0
held = []
for _ in range(800):
    s = socket.socket(socket.AF_UNIX)
    try:
        s.connect(sys.argv[1]); held.append(s)
    except OSError:
        refused += 1; s.close()
print(refused)
' "$own")
after=$(descriptors "$first")
echo "other user: $refused of 800 connections refused; descriptors of the instance: $before before, $after after"
[ "$refused" = 800 ] || fail "the other user connected $((800 - refused)) times"
[ "$after" -le $((before + 4)) ] || fail "the instance holds $after descriptors, $before before"

# 3. The user's own later start is still handed over.
"$program" 2>"$work/second.log"
ended=$?
[ "$ended" -eq 0 ] || fail "the later start ended with status $ended"
traced second '程序已在运行：已请其恢复主窗口' || fail "the later start did not hand over"
echo "ok: the other user reached nothing; the user's own later start was handed over"
