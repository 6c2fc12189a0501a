#!/usr/bin/env bash
# WebKitGTK's remote inspector switch against the real program on a desktop (run
# through with-desktop.sh): with WEBKIT_INSPECTOR_HTTP_SERVER set, a shipped build
# opens no inspector server, and its page comes up all the same; a build with
# developer tools keeps the switch (the port listens), which shows the check can see it.
#   inspector-switch.sh SHIPPED_PROGRAM DEVELOPER_PROGRAM
set -u
shipped="$1"
developer="$2"
. "$(dirname "$0")/../../support/script-helpers.sh"
work=$(mktemp -d)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill -9 "$pid" 2>/dev/null; done
  wait 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
fail() { fail_showing_logs "$work" "$@"; }

export HOME="$work/home" XDG_DATA_HOME="$work/data" XDG_CONFIG_HOME="$work/config" XDG_CACHE_HOME="$work/cache"
mkdir -p "$HOME"
export LC_ALL=C.UTF-8 LANGUAGE=
unset DESKTOP_STARTUP_ID XDG_ACTIVATION_TOKEN
dbus-daemon --session --nofork --nopidfile --address="unix:path=$work/bus" >"$work/dbus.out" 2>&1 &
pids+=($!)
wait_until 30 test -S "$work/bus" || fail "the private session bus did not start"
export DBUS_SESSION_BUS_ADDRESS="unix:path=$work/bus"

# Two ports that nothing listens on: the system's choice for port 0, let go again.
read -r port port2 < <(python3 -c '
import socket
held = [socket.socket() for _ in range(2)]
for s in held: s.bind(("127.0.0.1", 0))
print(*(s.getsockname()[1] for s in held))')
[ -n "$port2" ] || fail "no free ports"
listens() { ss -Hltn "sport = :$1" | grep -q .; }
listening() { listens "$port"; }
# The page's first bridge message: the web process is up and its page has run.
page_talked() { grep -q "原因=OnBrowserWebMessageReceived" "$work/$1.log"; }

# Runs one program with the switch; leaves its pid in $run.
start() {
  WEBKIT_INSPECTOR_HTTP_SERVER="127.0.0.1:$port" WEBKIT_INSPECTOR_SERVER="127.0.0.1:$port2" \
    "$2" >"$work/$1.log" 2>&1 &
  run=$!
  pids+=($run)
}

listens "$port" || listens "$port2" && fail "port $port or $port2 is taken before the test"

start shipped "$shipped"
# An inspector server opens with the web context, before the page can talk.
wait_until 60 page_talked shipped || fail "the shipped program's page sent no bridge message"
listens "$port" && fail "the shipped program listens on the inspector port $port"
listens "$port2" && fail "the shipped program listens on the inspector port $port2"
kill "$run"
wait "$run" 2>/dev/null
echo "shipped build: its page talked, and nothing listens on $port or $port2"

start developer "$developer"
wait_until 60 listening || fail "the developer build did not open its inspector server on $port"
echo "developer build: the inspector server listens on $port"
exit 0
