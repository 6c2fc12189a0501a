#!/usr/bin/env bash
# One instance per session under Wine, with the program's own main routine and the
# scripted web view (run through scripts/with-desktop.sh):
#  - a second start asks the running instance to bring its window back from the tray
#    (shown, in front) and ends with status 0, having made no window of its own;
#  - a first instance killed outright does not block the next start;
#  - a running instance that does not answer: the later start says so in a message box
#    and ends with status 1 once the box is closed.
#   single-instance-under-wine.sh HOST.exe
set -u
host="$1"
here="$(cd "$(dirname "$0")" && pwd)"
. "$here/wine-session.sh"
. "$here/../../../support/script-helpers.sh"
wine_session_start || exit 2
work=$(mktemp -d)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill -9 "$pid" 2>/dev/null; done
  wine_session_stop
  rm -rf "$work"
}
trap cleanup EXIT

fail() { fail_showing_logs "$work" "$@"; }
traced() { grep -qF -- "$2" "$work/$1.log" 2>/dev/null; }
# The X window of the host's form: Wine names the class after the executable.
host_window() {
  xdotool search --classname "$(basename "$host")" 2>/dev/null | while read -r id; do
    name=$(LC_ALL=C.UTF-8 xprop -id "$id" -notype _NET_WM_NAME 2>/dev/null | sed -n 's/^_NET_WM_NAME = "\(.*\)"$/\1/p')
    [ "$name" = "Pellokin Anti-Addiction System" ] && { echo "$id"; break; }
  done
}
viewable() { [ -n "$1" ] && xwininfo -id "$1" 2>/dev/null | grep -q 'Map State: IsViewable'; }
hidden() { ! viewable "$1"; }
active_is() { [ "$(xdotool getactivewindow 2>/dev/null)" = "$1" ]; }
gone() { ! kill -0 "$1" 2>/dev/null || [ "$(ps -o stat= -p "$1" 2>/dev/null | cut -c1)" = Z ]; }
found_window() {
  window=$(host_window)
  viewable "$window"
}

# Runs the host (trace in NAME.log) with English texts; "env" makes the process's id
# that of the Windows program itself, so that it can be killed as a crash would.
host_command() {
  : >"$work/$1.log"
  command=(env LC_ALL=en_US.UTF-8 PELLOKIN_TRACE_FILE="$(wine_run winepath -w "$work/$1.log" 2>/dev/null | tr -d '\r')"
           "$wine_bin" "$host")
}
# Starts the host in the background; its process id in $started.
start() {
  host_command "$1"
  "${command[@]}" >"$work/$1.out" 2>&1 </dev/null &
  started=$!
  pids+=("$started")
}
# Starts the host and waits for its end; its status in $ended.
run() {
  host_command "$1"
  "${command[@]}" >"$work/$1.out" 2>&1 </dev/null
  ended=$?
}
expect_first() {
  wait_until 120 traced "$1" '主窗体构造完成' || fail "$1 did not come up as the first instance"
  window=""
  wait_until 120 found_window || fail "$1 shows no window"
}
expect_handed() {
  [ "$ended" -eq 0 ] || fail "$1 ended with status $ended"
  traced "$1" '程序已在运行：已请其恢复主窗口' || fail "$1 did not hand over"
  if traced "$1" '主窗体构造完成'; then fail "$1 made a window of its own"; fi
}

# 1. The first instance, hidden in the tray.
start first
first=$started
expect_first first
minimise() {
  xdotool windowminimize "$window" >/dev/null 2>&1
  wait_until 3 traced first '用户点击最小化'
}
wait_until 120 minimise || fail "minimise did not hide the window in the tray"
wait_until 30 hidden "$window" || fail "the window is still on the screen"

# 2. A second start brings it back, in front, and ends with status 0.
run second
expect_handed second
wait_until 60 traced first '程序再次启动：恢复已运行的主窗口。' || fail "the first instance was not asked"
wait_until 60 traced first '从托盘恢复：主窗口已显示。' || fail "the window was not restored"
wait_until 30 viewable "$window" || fail "the window did not come back on the screen"
wait_until 30 active_is "$window" || fail "the window that came back is not in front"
echo "ok: a second start brought the window back in front and ended with status 0"

# 3. A first instance that crashes does not block the next start.
kill -9 "$first"
wait "$first" 2>/dev/null
start after-crash
after=$started
expect_first after-crash
run after-crash-second
expect_handed after-crash-second
wait_until 60 traced after-crash '程序再次启动：恢复已运行的主窗口。' || fail "the new first instance was not asked"
echo "ok: after a crash the next start ran, and a start after it was handed over"

# 4. A running instance that is stopped answers nothing: the later start shows a
#    message box (the system's caption "Error") and ends with status 1 when it is closed.
kill -STOP "$after"
start unanswered
unanswered=$started
wait_until 90 traced unanswered '程序已在运行，但没有响应' || { kill -CONT "$after"; fail "the later start did not find the instance silent"; }
box=""
found_box() {
  box=$(xdotool search --name '^Error$' 2>/dev/null | head -n 1)
  viewable "$box"
}
wait_until 60 found_box || { kill -CONT "$after"; fail "no message box"; }
kill -0 "$unanswered" 2>/dev/null || { kill -CONT "$after"; fail "the later start ended before its box was closed"; }
xdotool windowactivate --sync "$box" >/dev/null 2>&1
xdotool key --window "$box" Return
wait_until 60 gone "$unanswered" || { kill -CONT "$after"; fail "the later start did not end when its box was closed"; }
wait "$unanswered"
status=$?
kill -CONT "$after"
[ "$status" -eq 1 ] || fail "the later start ended with status $status"
if traced unanswered '主窗体构造完成'; then fail "the later start made a window of its own"; fi
echo "ok: a silent running instance got a message box from the later start, which then ended with status 1"
