#!/usr/bin/env bash
# The program on sway (headless, one output at scale 2) with waybar's tray (a
# StatusNotifierItem watcher and host), as a normal user: root runs the test as a user
# made for it, since sway refuses root. Another window (pellokin_wayland_launcher,
# which also hands out the compositor's activation tokens) holds the focus, and sway
# focuses the program's window only when it asks with a valid token (no_focus for it,
# focus_on_window_activation focus); with sway's default policy (urgent) a request
# without a token marks it urgent. Checked from outside, in sway's tree:
#  - the launcher's token (XDG_ACTIVATION_TOKEN) brings the new window to the front;
#  - a later start hands over its token and ends with status 0: the window comes to
#    the front with a valid token, and stays behind with a false one;
#  - a host's ProvideXdgActivationToken before Activate (KDE's way) brings it forward;
#  - Activate without a token (waybar's way), and a later start without one, mark the
#    window urgent;
#  - the item is registered with waybar, its menu is Show, Hide, Quit: Hide takes the
#    window off the screen, Activate brings it back with the focus, Quit ends the
#    program with status 0;
#  - the window is 1280 x 820 logical pixels on the scale-2 output, and the item offers
#    its icon up to 128 pixels (sharp at scale 2);
#  - no GTK warning.
#   sway-waybar.sh PROGRAM LAUNCHER
set -u
program="$1"
launcher="$2"
here="$(cd "$(dirname "$0")" && pwd)"
. "$here/../../../support/script-helpers.sh"
for tool in sway swaymsg waybar dbus-daemon gdbus python3 setpriv; do
  command -v "$tool" >/dev/null || { echo "skipped: $tool is missing (scripts/setup.sh installs it)"; exit 77; }
done
work=$(mktemp -d)
chmod 755 "$work"
pids=()
user=""
cleanup() {
  for ((i = ${#pids[@]} - 1; i >= 0; i--)); do kill "${pids[i]}" 2>/dev/null; done
  wait 2>/dev/null
  if [ -n "$user" ]; then
    for _ in $(seq 50); do userdel "$user" 2>/dev/null && break; sleep 0.2; done
    getent passwd "$user" >/dev/null && echo "WARNING: could not remove the user $user"
  fi
  for _ in $(seq 50); do rm -rf "$work" 2>/dev/null && break; sleep 0.2; done
}
trap cleanup EXIT
fail() {
  [ -n "${SWAYSOCK:-}" ] && windows >"$work/windows.log" 2>&1
  fail_showing_logs "$work" "$@"
}
# Conditions polled by wait_until: each runs the command anew.
has_output() { [ -n "$("$@" 2>/dev/null)" ]; }
no_output() { [ -z "$("$@" 2>/dev/null)" ]; }
output_holds() { grep -q -- "$1" <<<"$("${@:2}" 2>/dev/null)"; }
lines_beyond() { [ "$(wc -l <"$work/launcher.out")" -gt "$1" ]; }
gone() { ! kill -0 "$1" 2>/dev/null; }

# The desktop's user: a user of its own when run as root.
runtime="$work/runtime"
mkdir -m 700 "$runtime" "$work/home"
if [ "$(id -u)" -eq 0 ]; then
  user="pellokin-sway-$$"
  useradd --system --no-create-home --shell /usr/sbin/nologin "$user" || { echo "useradd failed"; exit 1; }
  chown "$user:" "$runtime" "$work/home"
  as_user=(setpriv --reuid="$user" --regid="$user" --clear-groups --)
else
  as_user=()
fi
# A desktop session's environment: its own runtime folder, session bus and folders.
session=(env -i PATH="$PATH" LANG=C.UTF-8 HOME="$work/home" XDG_RUNTIME_DIR="$runtime"
         XDG_CONFIG_HOME="$work/home/config" XDG_DATA_HOME="$work/home/data" XDG_CACHE_HOME="$work/home/cache"
         DBUS_SESSION_BUS_ADDRESS="unix:path=$runtime/bus")
as_session=("${session[@]}" "${as_user[@]}")
run() { "${as_session[@]}" "$@"; }
# In the background, its process id (the program's own: env and setpriv exec it) kept.
started() {
  "$@" &
  pids+=($!)
}

started "${as_session[@]}" dbus-daemon --session --address="unix:path=$runtime/bus" --nofork --nopidfile >"$work/dbus.log" 2>&1
wait_until 30 test -S "$runtime/bus" || fail "no session bus"

cat >"$work/sway.conf" <<EOF
output * resolution 2880x1800 scale 2
xwayland disable
focus_on_window_activation focus
no_focus [app_id="org.pellokin.Pellokin"]
for_window [app_id="org.pellokin.Pellokin"] floating enable
EOF
started "${as_session[@]}" env WLR_BACKENDS=headless WLR_LIBINPUT_NO_DEVICES=1 WLR_RENDERER=pixman sway -c "$work/sway.conf" \
  >"$work/sway.log" 2>&1
wayland_socket() { ls "$runtime" 2>/dev/null | grep -m1 '^wayland-[0-9]*$'; }
wait_until 60 has_output wayland_socket || fail "sway did not start"
display=$(wayland_socket)
on_desktop=("${session[@]}" WAYLAND_DISPLAY="$display" GDK_BACKEND=wayland "${as_user[@]}")
wait_until 30 has_output ls "$runtime"/sway-ipc.*.sock || fail "sway has no IPC socket"
export SWAYSOCK=$(ls "$runtime"/sway-ipc.*.sock)
sway_msg() { run env SWAYSOCK="$SWAYSOCK" swaymsg "$@" >/dev/null; }
# A window in sway's tree, by app_id: "focused urgent WIDTHxHEIGHT" (the surface's own
# size, logical pixels), or nothing when it is not on the screen.
window() {
  run env SWAYSOCK="$SWAYSOCK" swaymsg -t get_tree 2>/dev/null | python3 -c '
import json, sys
def walk(node):
    if node.get("app_id") == sys.argv[1]:
        g = node["geometry"]
        print(node["focused"], node["urgent"], "%dx%d" % (g["width"], g["height"]))
    for child in node.get("nodes", []) + node.get("floating_nodes", []):
        walk(child)
walk(json.load(sys.stdin))' "$1"
}
# Every window in sway's tree, for the failure report.
windows() {
  run env SWAYSOCK="$SWAYSOCK" swaymsg -t get_tree | python3 -c '
import json, sys
def walk(node):
    if node.get("type") in ("con", "floating_con") and node.get("pid"):
        print(node.get("app_id"), node.get("name"), "focused" if node["focused"] else "", "urgent" if node["urgent"] else "")
    for child in node.get("nodes", []) + node.get("floating_nodes", []):
        walk(child)
walk(json.load(sys.stdin))'
}
state_is() { [ "$(window org.pellokin.Pellokin | cut -d' ' -f1-2)" = "$1" ]; }

cat >"$work/waybar.json" <<EOF
{"layer": "top", "position": "top", "height": 28, "modules-right": ["tray"], "tray": {"icon-size": 16}}
EOF
echo 'window#waybar { background: #202020; }' >"$work/waybar.css"
started "${on_desktop[@]}" waybar -c "$work/waybar.json" -s "$work/waybar.css" >"$work/waybar.log" 2>&1
bus() { run gdbus call --session "$@" 2>&1; }
watcher_property() {
  bus --dest org.kde.StatusNotifierWatcher --object-path /StatusNotifierWatcher \
    --method org.freedesktop.DBus.Properties.Get org.kde.StatusNotifierWatcher "$1"
}
wait_until 60 output_holds true watcher_property IsStatusNotifierHostRegistered ||
  fail "waybar's tray did not register as a StatusNotifierItem host"

# The other window, which has the focus; its tokens on request.
mkfifo "$work/launcher.in"
exec 7<>"$work/launcher.in"  # read and write: opening it waits for nobody
# (Its input named here: a command put in the background elsewhere reads nothing.)
"${on_desktop[@]}" "$launcher" other <&7 >"$work/launcher.out" 2>"$work/launcher.log" &
pids+=($!)
wait_until 30 has_output window pellokin-test-launcher || fail "the launcher's window did not come up"
token() {
  local before
  before=$(wc -l <"$work/launcher.out")
  echo token >&7
  wait_until 30 lines_beyond "$before" || fail "the launcher gave no token"
  tail -n 1 "$work/launcher.out"
}
focus_other() {
  sway_msg '[app_id="pellokin-test-launcher"] focus'
  wait_until 30 state_is "False False" || fail "the program's window kept the focus: $(window org.pellokin.Pellokin)"
}

# 1. The first start, with the launcher's token.
first_token=$(token)
[ -n "$first_token" ] || fail "the compositor gave the launcher no token"
started "${on_desktop[@]}" env XDG_ACTIVATION_TOKEN="$first_token" "$program" >"$work/program.log" 2>&1
program_pid=$!
wait_until 60 has_output window org.pellokin.Pellokin || fail "the program's window did not come up"
wait_until 30 state_is "True False" || fail "the launcher's token did not bring the window forward: $(window org.pellokin.Pellokin)"
echo "ok: the launcher's token brought the new window to the front"
size=$(window org.pellokin.Pellokin | cut -d' ' -f3)
[ "$size" = 1280x820 ] || fail "the window is $size logical pixels on the scale-2 output, not 1280x820"
echo "ok: the window is $size logical pixels on the scale-2 output"

item="org.kde.StatusNotifierItem-$program_pid-1"
wait_until 60 output_holds "$item" watcher_property RegisteredStatusNotifierItems ||
  fail "the item is not registered with waybar's watcher: $(watcher_property RegisteredStatusNotifierItems)"
item_call() { bus --dest "$item" --object-path /StatusNotifierItem --method "org.kde.StatusNotifierItem.$1" "${@:2}"; }
pixmaps=$(bus --dest "$item" --object-path /StatusNotifierItem --method org.freedesktop.DBus.Properties.Get \
  org.kde.StatusNotifierItem IconPixmap)
grep -q '(128, 128, ' <<<"$pixmaps" || fail "the item offers no 128-pixel icon"
layout=$(bus --dest "$item" --object-path /MenuBar --method com.canonical.dbusmenu.GetLayout 0 '@i -1' '@as []')
labels=$(grep -o "'label': <'[^']*'>" <<<"$layout" | sed "s/.*<'\(.*\)'>/\1/" | tr '\n' ' ')
[ "$labels" = "Show Hide Quit " ] || fail "the item's menu is '$labels', not Show Hide Quit: $layout"
echo "ok: the item is registered with waybar, offers its icon up to 128 pixels, its menu is $labels"
menu_click() {
  local id
  id=$(grep -o "([0-9]*, {[^}]*'label': <'$1'>" <<<"$layout" | grep -o '^([0-9]*' | tr -d '(')
  bus --dest "$item" --object-path /MenuBar --method com.canonical.dbusmenu.Event "$id" clicked '<0>' 0 >/dev/null
}

# 2. Later starts hand over their token: a false one does not bring the window forward
# (so the one handed over is what counts), a valid one does.
focus_other
"${on_desktop[@]}" env XDG_ACTIVATION_TOKEN=not-a-token "$program" >"$work/second-false.log" 2>&1
status=$?
[ "$status" -eq 0 ] || fail "a second start ended with status $status"
wait_until 30 grep -q 程序再次启动 "$work/program.log" || fail "the running program did not hear the second start"
sleep 2
state_is "False False" || fail "a false token brought the window forward: $(window org.pellokin.Pellokin)"
"${on_desktop[@]}" env XDG_ACTIVATION_TOKEN="$(token)" "$program" >"$work/second.log" 2>&1
status=$?
[ "$status" -eq 0 ] || fail "a second start ended with status $status"
wait_until 30 state_is "True False" || fail "the second start's token did not bring the window forward: $(window org.pellokin.Pellokin)"
echo "ok: a second start ended with status 0 and its token brought the window forward (a false one did not)"

# 3. A host that hands over a token before Activate (KDE's).
focus_other
item_call ProvideXdgActivationToken "$(token)" >/dev/null
item_call Activate 0 0 >/dev/null
wait_until 30 state_is "True False" || fail "the host's token did not bring the window forward: $(window org.pellokin.Pellokin)"
echo "ok: the host's ProvideXdgActivationToken and Activate brought the window forward"

# 4. Activate without a token (waybar's click), with sway's default policy: urgent.
focus_other
sway_msg focus_on_window_activation urgent
item_call Activate 0 0 >/dev/null
wait_until 30 state_is "False True" || fail "Activate without a token did not mark the window urgent: $(window org.pellokin.Pellokin)"
sway_msg '[app_id="org.pellokin.Pellokin"] focus'  # seen: no longer urgent
focus_other
"${on_desktop[@]}" "$program" >"$work/second-plain.log" 2>&1 || fail "a second start without a token ended with status $?"
wait_until 30 state_is "False True" || fail "a second start without a token did not mark the window urgent: $(window org.pellokin.Pellokin)"
echo "ok: Activate and a second start without a token marked the window urgent"
sway_msg focus_on_window_activation focus

# 5. Hide in the menu takes the window off the screen; Activate brings it back in front.
menu_click Hide
wait_until 30 no_output window org.pellokin.Pellokin || fail "Hide left the window on the screen"
kill -0 "$program_pid" || fail "the program ended on Hide"
item_call Activate 0 0 >/dev/null
wait_until 30 state_is "True False" || fail "Activate did not bring the hidden window back in front: $(window org.pellokin.Pellokin)"
echo "ok: Hide took the window into the tray, Activate brought it back in front"

# 6. Quit ends the program with status 0.
menu_click Quit
wait_until 30 gone "$program_pid" || fail "Quit did not end the program"
wait "$program_pid"
status=$?
[ "$status" -eq 0 ] || fail "the program ended with status $status after Quit"
echo "ok: Quit ended the program with status 0"

if grep -E 'Gtk-(CRITICAL|WARNING)|GLib-GObject-(CRITICAL|WARNING)' "$work"/program.log "$work"/second*.log; then
  fail "GTK warned"
fi
echo "ok: no GTK warning"
