#!/usr/bin/env bash
# The packaged program, unpacked and run from a read-only tree as after installation
# (run through with-desktop.sh): its alarm photos are those in
# $XDG_DATA_HOME/pellokin/alarm_photos, not those in the folder beside the executable.
# The page lists the photos of its default device as it starts, and reads each back.
#   read-only-install.sh PACKAGE
set -u
deb="$1"
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export HOME="$work/home" XDG_DATA_HOME="$work/data" XDG_CONFIG_HOME="$work/config" XDG_CACHE_HOME="$work/cache"
export DBUS_SESSION_BUS_ADDRESS="unix:path=$work/no-bus"
mkdir -p "$HOME"

dpkg-deb -x "$deb" "$work/root" || exit 1
# Photos of the page's default device (D7): two beside the executable, one in the
# user's data folder.
mkdir -p "$work/root/usr/bin/alarm_photos" "$XDG_DATA_HOME/pellokin/alarm_photos"
printf 'beside' >"$work/root/usr/bin/alarm_photos/B1_D7_20260101_000000.jpg"
printf 'beside' >"$work/root/usr/bin/alarm_photos/B2_D7_20260101_000000.jpg"
store="$XDG_DATA_HOME/pellokin/alarm_photos/A1_D7_20260101_000000.jpg"
printf 'stored' >"$store"

"$here/../support/run-read-only.sh" "$work/root" bash -c '
  "$1/usr/bin/pellokin" 2>"$2" &
  pid=$!
  for _ in $(seq 1 900); do
    grep -q "\[ALARM_PHOTO\] 读取" "$2" && break
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  kill "$pid" 2>/dev/null
  wait "$pid" 2>/dev/null
  true
' read-only-install "$work/root" "$work/trace.log"
status=$?
[ "$status" -eq 77 ] && exit 77
cat "$work/trace.log"
grep -q '\[ALARM_PHOTO\] 列表: 1 张图片' "$work/trace.log" || { echo "FAIL: the page did not list the one photo in the data folder"; exit 1; }
grep -qF "[ALARM_PHOTO] 读取成功: $store" "$work/trace.log" || { echo "FAIL: the photo was not read from $store"; exit 1; }
if grep -q 'B[12]_D7' "$work/trace.log"; then echo "FAIL: a photo beside the executable was used"; exit 1; fi
echo "ok: the read-only installed program keeps its alarm photos in $XDG_DATA_HOME/pellokin/alarm_photos"
