#!/usr/bin/env bash
# Checks the .deb: its contents, its dependencies, its desktop entry, its AppStream
# metainfo and its icons, and lintian finds no error in it.
#   check-deb.sh PACKAGE PROGRAM_ID
set -u
deb="$1"
id="$2"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

[ -f "$deb" ] || { echo "FAIL: no package at $deb"; exit 1; }
echo "package: $(basename "$deb"), $(stat -c %s "$deb") bytes"

# Contents: the program, its desktop entry and autostart entry, metainfo, icons and
# documentation.
dpkg-deb -c "$deb" >"$work/listing" || { echo "FAIL: dpkg-deb cannot list $deb"; exit 1; }
awk '{print $6}' "$work/listing" | sed 's|^\./|/|' >"$work/contents"
expected=(
  /usr/bin/pellokin
  "/usr/share/applications/$id.desktop"
  "/etc/xdg/autostart/$id.desktop"
  "/usr/share/metainfo/$id.metainfo.xml"
  "/usr/share/icons/hicolor/scalable/apps/$id.svg"
  /usr/share/doc/pellokin/copyright
  /usr/share/doc/pellokin/changelog.gz
  /usr/share/man/man1/pellokin.1.gz
)
for size in 16 24 32 48 64 128 256; do expected+=("/usr/share/icons/hicolor/${size}x${size}/apps/$id.png"); done
for path in "${expected[@]}"; do
  grep -qx -- "$path" "$work/contents" || fail "missing $path"
done
if grep -q 'alarm_photos' "$work/contents"; then fail "the package carries an alarm photo folder"; fi
grep -q '^-rwxr-xr-x root/root .* ./usr/bin/pellokin$' "$work/listing" || fail "the program is not root-owned 0755"

# Control: amd64, dependencies found by shlibdeps (the web view's library among them)
# and the sandbox's tools.
[ "$(dpkg-deb -f "$deb" Architecture)" = amd64 ] || fail "architecture is not amd64"
depends=$(dpkg-deb -f "$deb" Depends)
echo "depends: $depends"
for library in libwebkit2gtk-4.1 libgtk-3 libglib2.0 libssl3 zlib1g libc6 bubblewrap xdg-dbus-proxy; do
  grep -q "$library" <<<"$depends" || fail "no dependency on $library"
done

dpkg-deb -x "$deb" "$work/root"
desktop-file-validate "$work/root/usr/share/applications/$id.desktop" || fail "desktop-file-validate"
# The start at every graphical login: the program itself, as a conffile (kept as the
# administrator edits it).
autostart="$work/root/etc/xdg/autostart/$id.desktop"
desktop-file-validate "$autostart" || fail "desktop-file-validate (autostart)"
grep -qx 'Exec=pellokin' "$autostart" || fail "the autostart entry does not start the program"
grep -q '^Hidden=\|^X-GNOME-Autostart-enabled=false' "$autostart" && fail "the autostart entry is switched off"
dpkg-deb -e "$deb" "$work/control"
grep -qx "/etc/xdg/autostart/$id.desktop" "$work/control/conffiles" || fail "the autostart entry is no conffile"
appstreamcli validate --no-net --explain "$work/root/usr/share/metainfo/$id.metainfo.xml" || fail "appstreamcli validate"
for size in 16 24 32 48 64 128 256; do
  png="$work/root/usr/share/icons/hicolor/${size}x${size}/apps/$id.png"
  file "$png" | grep -q "PNG image data, $size x $size" || fail "icon $size is not a $size-pixel PNG: $(file -b "$png")"
done

# lintian: every finding is shown; an error fails, and so does lintian failing to
# check the package at all (status 2, often with nothing on its output).
lintian --tag-display-limit 0 "$deb" >"$work/lintian" 2>&1
lintianStatus=$?
cat "$work/lintian"
if grep -q '^E: ' "$work/lintian"; then fail "lintian reports errors"; fi
[ "$lintianStatus" -eq 0 ] || fail "lintian ended with status $lintianStatus"

[ "$failures" -eq 0 ] || exit 1
echo "ok: package checked"
