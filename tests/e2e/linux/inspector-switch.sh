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

port=$((20000 + $$ % 20000))
listening() { ss -Hltn "sport = :$port" | grep -q .; }
page_loaded() { grep -q "准备直接加载入口页" "$work/$1.log"; }

# Runs one program with the switch; leaves its pid in $run.
start() {
  WEBKIT_INSPECTOR_HTTP_SERVER="127.0.0.1:$port" WEBKIT_INSPECTOR_SERVER="127.0.0.1:$((port + 1))" \
    "$2" >"$work/$1.log" 2>&1 &
  run=$!
  pids+=($run)
}

listening && fail "port $port is taken before the test"

start shipped "$shipped"
wait_until 60 page_loaded shipped || fail "the shipped program did not navigate to its page"
# The web process and the inspector come up within moments of the navigation.
sleep 5
listening && fail "the shipped program listens on the inspector port $port"
ss -Hltn "sport = :$((port + 1))" | grep -q . && fail "the shipped program listens on the inspector port $((port + 1))"
kill "$run"
wait "$run" 2>/dev/null
echo "shipped build: nothing listens on $port or $((port + 1))"

start developer "$developer"
wait_until 60 listening || fail "the developer build did not open its inspector server on $port"
echo "developer build: the inspector server listens on $port"
exit 0
