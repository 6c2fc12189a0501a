#!/usr/bin/env bash
# The Windows installer under Wine (run through scripts/with-desktop.sh), in a prefix
# without the WebView2 runtime: it installs per user, silently, into
# %LOCALAPPDATA%\Programs\Pellokin with a Start-menu shortcut and an installed-apps
# entry; the installed program starts; uninstalling removes the program and keeps the
# alarm photos beside it; the next version installs over this one in place.
#   msi-under-wine.sh MSI VERSION NEXT_MSI NEXT_VERSION
set -u
msi="$1"
version="$2"
nextMsi="$3"
nextVersion="$4"
here="$(cd "$(dirname "$0")" && pwd)"
. "$here/../platform/windows/ui/wine-session.sh"
. "$here/../support/script-helpers.sh"
wine_session_start || exit 2
work=$(mktemp -d)
program_pid=""
cleanup() {
  [ -n "$program_pid" ] && kill -9 "$program_pid" 2>/dev/null
  wine_session_stop
  rm -rf "$work"
}
trap cleanup EXIT
fail() { fail_showing_logs "$work" "$@"; }

windows_path() { wine_run winepath -w "$1" 2>/dev/null | tr -d '\r'; }
unix_path() { wine_run winepath -u "$1" 2>/dev/null | tr -d '\r'; }
expand() { unix_path "$(wine_run cmd /c echo "$1" 2>/dev/null | tr -d '\r')"; }
msiexec() {
  wine_run msiexec "$@" >>"$work/msiexec.log" 2>&1 </dev/null
}
# The installed-apps entries (the uninstall keys) that name Pellokin; Windows keeps a
# per-user installation's entry in HKCU, Wine in HKLM.
apps_entries() {
  for hive in HKCU HKLM; do
    wine_run reg query "$hive\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall" /s 2>/dev/null | tr -d '\r'
  done | awk '/^HKEY/ {key=$0} /DisplayName.*Pellokin/ {print key}' | sort -u
}
apps_value() {
  wine_run reg query "$1" /v "$2" 2>/dev/null | tr -d '\r' | awk -v name="$2" '$1 == name {$1=""; $2=""; sub(/^ +/, ""); print}'
}
expect_entry() {
  local entries
  entries=$(apps_entries)
  [ "$(grep -c . <<<"$entries")" -eq 1 ] || fail "installed apps: expected one Pellokin entry, found: $entries"
  [ "$(apps_value "$entries" DisplayVersion)" = "$1" ] || fail "installed apps: version '$(apps_value "$entries" DisplayVersion)', expected $1"
}

# The icon of the entry and of the shortcut: Windows shows the installer's icon
# (ARPPRODUCTICON) in the installed-apps list; Wine does not copy it into the entry, so
# the installer itself is looked at.
table() { (cd "$work" && msiinfo export "$msi" "$1" | tr -d '\r'); }  # exports binary columns into the folder
table Property | grep -q '^ARPPRODUCTICON	PellokinIcon.ico$' || fail "the installer names no product icon"
table Icon | grep -q '^PellokinIcon.ico	' || fail "the installer carries no icon"
table Shortcut | grep -q '^ProgramShortcut	ProgramMenuFolder	Pellokin	.*	PellokinIcon.ico	' || fail "the shortcut has no icon"

folder="$(expand '%LOCALAPPDATA%')/Programs/Pellokin"
shortcut="$(expand '%APPDATA%')/Microsoft/Windows/Start Menu/Programs/Pellokin.lnk"

# 1. Install, silently and without administrator rights.
msiexec /i "$(windows_path "$msi")" /qn || fail "msiexec /i failed"
[ -f "$folder/pellokin.exe" ] || fail "no program at $folder/pellokin.exe"
[ -f "$shortcut" ] || fail "no Start-menu shortcut at $shortcut"
expect_entry "$version"
echo "ok: installed into $folder with a Start-menu shortcut and an installed-apps entry"

# 2. The installed program starts (its window comes up). The photo that it keeps
# beside itself is put there as the program would save it.
trace="$work/program.log"
: >"$trace"
# "env": the process's id is that of the Windows program itself.
env LC_ALL=en_US.UTF-8 PELLOKIN_TRACE_FILE="$(windows_path "$trace")" \
  "$wine_bin" "$(windows_path "$folder/pellokin.exe")" >"$work/program.out" 2>&1 </dev/null &
program_pid=$!
wait_until 120 grep -qF '主窗体构造完成' "$trace" || fail "the installed program did not start"
mkdir -p "$folder/alarm_photos" || fail "the folder beside the program is not writable"
printf 'photo' >"$folder/alarm_photos/A1_D7_20260101_000000.jpg"
kill -9 "$program_pid" 2>/dev/null
wait "$program_pid" 2>/dev/null
program_pid=""
echo "ok: the installed program starts, and its folder takes alarm photos"

# 3. Uninstall: the program and its shortcut go, the alarm photo stays.
msiexec /x "$(windows_path "$msi")" /qn || fail "msiexec /x failed"
[ -e "$folder/pellokin.exe" ] && fail "the program is still there after uninstalling"
[ -e "$shortcut" ] && fail "the shortcut is still there after uninstalling"
[ -z "$(apps_entries)" ] || fail "the installed-apps entry is still there"
[ "$(cat "$folder/alarm_photos/A1_D7_20260101_000000.jpg" 2>/dev/null)" = photo ] || fail "the alarm photo is gone"
echo "ok: uninstalling removed the program and kept the alarm photo"

# 4. The next version over this one: upgraded in place, one entry.
msiexec /i "$(windows_path "$msi")" /qn || fail "reinstalling failed"
msiexec /i "$(windows_path "$nextMsi")" /qn || fail "installing the next version failed"
[ -f "$folder/pellokin.exe" ] || fail "no program after the upgrade"
expect_entry "$nextVersion"
echo "ok: version $nextVersion installed over $version in place"
