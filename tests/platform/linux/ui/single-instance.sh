#!/usr/bin/env bash
# One instance per user session and display, with the real program on a desktop (run
# through with-desktop.sh):
#  - a second start brings the running window back from the tray (shown, active) and
#    ends with status 0, having made no window of its own;
#  - a start on another display is an instance of its own;
#  - a first instance killed outright does not block the next start.
# Mode "bus" runs on a private session bus; "no-bus" without one (the fallback).
#   single-instance.sh PROGRAM bus|no-bus
set -u
program="$1"
mode="$2"
. "$(dirname "$0")/../../../support/script-helpers.sh"
work=$(mktemp -d)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill -9 "$pid" 2>/dev/null; done
  wait 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

fail() { fail_showing_logs "$work" "$@"; }

# The program's data (web view cache, photos) stays in the test's own folders.
export HOME="$work/home" XDG_DATA_HOME="$work/data" XDG_CONFIG_HOME="$work/config" XDG_CACHE_HOME="$work/cache"
mkdir -p "$HOME"
unset DESKTOP_STARTUP_ID XDG_ACTIVATION_TOKEN
# English texts: the main window is told from the tray icon's window by its title.
export LC_ALL=C.UTF-8 LANGUAGE=

case "$mode" in
  bus)
    dbus-daemon --session --nofork --nopidfile --address="unix:path=$work/bus" >"$work/dbus.out" 2>&1 &
    pids+=($!)
    wait_until 30 test -S "$work/bus" || fail "the private session bus did not start"
    export DBUS_SESSION_BUS_ADDRESS="unix:path=$work/bus"
    ;;
  no-bus)
    # An address where nothing listens: there is no session bus.
    export DBUS_SESSION_BUS_ADDRESS="unix:path=$work/no-bus"
    ;;
  *) echo "usage: $0 PROGRAM bus|no-bus"; exit 2 ;;
esac

traced() { grep -q "$2" "$work/$1.log"; }
# The program's main window (the tray icon's window bears the same title): the one
# of the process's windows with that title that is wider than an icon.
main_window() {
  local id width
  for id in $(xdotool search --pid "$1" --name '^Pellokin Anti-Addiction System$' 2>/dev/null); do
    width=$(xwininfo -id "$id" 2>/dev/null | sed -n 's/^ *Width: *//p')
    if [ "${width:-0}" -ge 400 ]; then
      echo "$id"
      return
    fi
  done
}
is_viewable() { [ -n "$1" ] && xwininfo -id "$1" 2>/dev/null | grep -q 'Map State: IsViewable'; }
has_visible_window() { is_viewable "$(main_window "$1")"; }
is_active() { [ "$(xdotool getactivewindow 2>/dev/null)" = "$1" ]; }

# Starts the program in the background, its trace in NAME.log; the pid in $started.
start() {
  "$program" 2>"$work/$1.log" &
  started=$!
  pids+=("$started")
}
# Starts the program and waits until it has ended; its status in $ended.
start_and_wait() {
  "$program" 2>"$work/$1.log"
  ended=$?
}
# A first instance: it builds its window and keeps running.
expect_first() {
  wait_until 60 traced "$1" '主窗体构造完成' || fail "$1 did not come up as the first instance"
  wait_until 60 has_visible_window "$2" || fail "$1 shows no window"
  kill -0 "$2" 2>/dev/null || fail "$1 ended"
}
# A second start: status 0, handed over, nothing of its own made.
expect_handed() {
  [ "$ended" -eq 0 ] || fail "$1 ended with status $ended"
  traced "$1" '程序已在运行：已请其恢复主窗口' || fail "$1 did not hand over"
  if traced "$1" 'UI 语言初始化完成\|主窗体构造完成\|托盘图标'; then fail "$1 made a window of its own"; fi
}

# 1. The first instance, hidden in the tray.
start first
first=$started
expect_first first "$first"
window=$(main_window "$first")
wait_until 60 traced first '托盘图标已创建' || fail "no tray icon"
hide() {
  xdotool windowminimize "$window" 2>/dev/null
  sleep 0.5
  ! is_viewable "$window"
}
wait_until 60 hide || fail "the window did not hide in the tray"

# 2. A second start brings it back: shown, active, with the focus.
start_and_wait second
expect_handed second
wait_until 60 traced first '程序再次启动：恢复已运行的主窗口。' || fail "the first instance was not asked"
wait_until 60 is_viewable "$window" || fail "the window did not come back"
wait_until 60 is_active "$window" || fail "the window that came back is not the active one"
echo "ok: a second start brought the window back and ended with status 0"

# 3. Another display is another session: a start there runs on its own.
numberFile="$work/display"
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset 3>"$numberFile" >/dev/null 2>&1 &
pids+=($!)
wait_until 60 test -s "$numberFile" || fail "the second display did not start"
otherDisplay=":$(head -n 1 "$numberFile")"
DISPLAY="$otherDisplay" "$program" 2>"$work/other-display.log" &
other=$!
pids+=("$other")
wait_until 60 traced other-display '主窗体构造完成' || fail "the start on $otherDisplay did not run on its own"
sleep 1
kill -0 "$other" 2>/dev/null || fail "the start on $otherDisplay ended"
kill "$other"
echo "ok: a start on another display ran as an instance of its own"

# 4. A first instance that crashes does not block the next start.
kill -9 "$first"
wait "$first" 2>/dev/null
start after-crash
next=$started
expect_first after-crash "$next"
start_and_wait after-crash-second
expect_handed after-crash-second
wait_until 60 traced after-crash '程序再次启动：恢复已运行的主窗口。' || fail "the new first instance was not asked"
echo "ok: after a crash the next start ran, and a start after it was handed over"
