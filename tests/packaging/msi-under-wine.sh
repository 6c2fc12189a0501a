#!/usr/bin/env bash
# The Windows installer of pellokin.exe under Wine (run through scripts/with-desktop.sh),
# in a prefix without the WebView2 runtime: it installs per user, silently, into
# %LOCALAPPDATA%\Programs\Pellokin with a Start-menu shortcut and an installed-apps
# entry; the installed program, started by the driver with the stand-in runtime, saves
# an alarm photo through the bridge beside itself and closes with status 0;
# uninstalling removes the program and keeps the photo and the web view's cache; the
# next version installs over this one in place, and the upgraded program runs. The
# program starts at logon (the Run value) unless installed with AUTOSTART=0.
#   msi-under-wine.sh MSI VERSION NEXT_MSI NEXT_VERSION DRIVER.exe
set -u
msi="$1"
version="$2"
nextMsi="$3"
nextVersion="$4"
driver="$5"
here="$(cd "$(dirname "$0")" && pwd)"
. "$here/../platform/windows/ui/wine-session.sh"
. "$here/../support/script-helpers.sh"
wine_session_start || exit 2
work=$(mktemp -d)
cleanup() {
  wine_session_stop
  rm -rf "$work"
}
trap cleanup EXIT
fail() { fail_showing_logs "$work" "$@"; }

windows_path() { wine_run winepath -w "$1" 2>/dev/null | tr -d '\r'; }
unix_path() { wine_run winepath -u "$1" 2>/dev/null | tr -d '\r'; }
# A folder that a Windows variable names, as a Unix path; false when Wine gives none.
# A Wine command started under load now and then prints nothing: it is asked again,
# and its errors are kept.
expand() {
  local value try
  for try in 1 2 3 4 5; do
    value=$(unix_path "$(wine_run cmd /c echo "$1" 2>>"$work/wine-errors.log" | tr -d '\r')")
    [ -n "$value" ] && { echo "$value"; return 0; }
    sleep 1
  done
  return 1
}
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
run_key='HKCU\Software\Microsoft\Windows\CurrentVersion\Run'
autostart_value() { apps_value "$run_key" Pellokin; }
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

localAppData=$(expand '%LOCALAPPDATA%') || fail "Wine did not expand %LOCALAPPDATA%"
appData=$(expand '%APPDATA%') || fail "Wine did not expand %APPDATA%"
folder="$localAppData/Programs/Pellokin"
shortcut="$appData/Microsoft/Windows/Start Menu/Programs/Pellokin.lnk"
cache="$localAppData/Tuvarin/WebView2Cache"
photos="$folder/alarm_photos"

# The driver runs the installed program with the stand-in runtime (registered only
# then), its page saving an alarm photo through the bridge; its report in NAME.log.
run_installed_program() {
  wine_run "$driver" "$(windows_path "$folder/pellokin.exe")" >"$work/$1.log" 2>&1 </dev/null
}

# 1. Install, silently, without administrator rights and without a WebView2 runtime.
runtime_key='Software\Microsoft\EdgeUpdate\ClientState\{F3017226-FE2A-4295-8BDF-00C3A9A7E4C5}'
for key in "HKCU\\$runtime_key" "HKLM\\$runtime_key"; do
  wine_run reg query "$key" /v EBWebView /reg:32 >/dev/null 2>&1 && fail "a WebView2 runtime is registered at $key"
done
msiexec /i "$(windows_path "$msi")" /qn || fail "msiexec /i failed"
[ -f "$folder/pellokin.exe" ] || fail "no program at $folder/pellokin.exe"
[ -f "$shortcut" ] || fail "no Start-menu shortcut at $shortcut"
expect_entry "$version"
echo "ok: installed into $folder with a Start-menu shortcut and an installed-apps entry"
# The logon start names the installed program, quoted (its path has blanks on Windows).
expected_run="\"$(windows_path "$folder/pellokin.exe")\""
[ "$(autostart_value)" = "$expected_run" ] || fail "Run value '$(autostart_value)', expected $expected_run"
echo "ok: the program starts at logon: $expected_run"

# 2. The installed program saves an alarm photo beside itself through the bridge, and
# closes with status 0 on WM_CLOSE.
run_installed_program first-run || fail "the installed program did not save the alarm photo (first-run.log)"
saved=("$photos"/A1_D7_*.png)
[ "${#saved[@]}" -eq 1 ] && [ -f "${saved[0]}" ] || fail "no alarm photo in $photos: ${saved[*]}"
photo="${saved[0]}"
cp "$photo" "$work/photo.saved"
[ -d "$cache" ] || fail "the program made no web view cache at $cache"
echo "ok: the installed program saved $(basename "$photo") through the bridge and closed with status 0"

# 3. Uninstall: the program and its shortcut go; the alarm photo and the cache stay.
msiexec /x "$(windows_path "$msi")" /qn || fail "msiexec /x failed"
[ -e "$folder/pellokin.exe" ] && fail "the program is still there after uninstalling"
[ -e "$shortcut" ] && fail "the shortcut is still there after uninstalling"
[ "$(ls -A "$folder")" = alarm_photos ] || fail "left in $folder after uninstalling: $(ls -A "$folder")"
[ -z "$(apps_entries)" ] || fail "the installed-apps entry is still there"
cmp -s "$photo" "$work/photo.saved" || fail "the alarm photo is gone or changed"
[ -d "$cache" ] || fail "the web view cache is gone"
[ -z "$(autostart_value)" ] || fail "the Run value is still there after uninstalling"
echo "ok: uninstalling removed the program and its logon start, and kept the alarm photo and the web view cache"

# 4. The next version over this one: upgraded in place, one entry; the photo stays and
# the upgraded program runs.
msiexec /i "$(windows_path "$msi")" /qn || fail "reinstalling failed"
msiexec /i "$(windows_path "$nextMsi")" /qn || fail "installing the next version failed"
[ -f "$folder/pellokin.exe" ] || fail "no program after the upgrade"
[ -f "$shortcut" ] || fail "no Start-menu shortcut after the upgrade"
expect_entry "$nextVersion"
cmp -s "$photo" "$work/photo.saved" || fail "the alarm photo is gone or changed after the upgrade"
run_installed_program upgraded-run || fail "the upgraded program did not save the alarm photo (upgraded-run.log)"
echo "ok: version $nextVersion installed over $version in place, and it runs"

# 5. Installed with AUTOSTART=0: everything but the logon start.
msiexec /x "$(windows_path "$nextMsi")" /qn || fail "uninstalling the next version failed"
[ -z "$(autostart_value)" ] || fail "the Run value is still there after uninstalling the next version"
msiexec /i "$(windows_path "$msi")" /qn AUTOSTART=0 || fail "msiexec /i AUTOSTART=0 failed"
[ -f "$folder/pellokin.exe" ] || fail "no program after installing with AUTOSTART=0"
[ -z "$(autostart_value)" ] || fail "AUTOSTART=0 wrote the Run value '$(autostart_value)'"
msiexec /x "$(windows_path "$msi")" /qn || fail "uninstalling after AUTOSTART=0 failed"
echo "ok: AUTOSTART=0 installs without the logon start"
