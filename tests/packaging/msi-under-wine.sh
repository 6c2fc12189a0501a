#!/usr/bin/env bash
# The Windows installer of pellokin.exe under Wine (run through scripts/with-desktop.sh),
# in a prefix without the WebView2 runtime: its tables say "for the machine" (ALLUSERS,
# Program Files, the Run value in HKLM, the logon start's condition); it installs
# silently into %ProgramFiles%\Pellokin with a Start-menu shortcut for all users and one
# installed-apps entry; the installed program, started by the driver with the stand-in
# runtime, saves an alarm photo through the bridge beside itself while its folder is
# writable, and into %LOCALAPPDATA%\Pellokin\alarm_photos (private to the user) while it
# is read-only, and closes with status 0; uninstalling removes the program and keeps
# the photos and the web view's cache; the next version installs over this one in
# place, and the upgraded program runs. The program starts at every user's logon (the
# Run value in HKLM) unless installed with AUTOSTART=0.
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
# The installed-apps entries (the uninstall keys) that name Pellokin, in either hive.
apps_entries() {
  for hive in HKCU HKLM; do
    wine_run reg query "$hive\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall" /s 2>/dev/null | tr -d '\r'
  done | awk '/^HKEY/ {key=$0} /DisplayName.*Pellokin/ {print key}' | sort -u
}
apps_value() {
  wine_run reg query "$1" /v "$2" 2>/dev/null | tr -d '\r' | awk -v name="$2" '$1 == name {$1=""; $2=""; sub(/^ +/, ""); print}'
}
run_key='Software\Microsoft\Windows\CurrentVersion\Run'
autostart_value() { apps_value "HKLM\\$run_key" Pellokin; }
user_autostart_value() { apps_value "HKCU\\$run_key" Pellokin; }
expect_entry() {
  local entries
  entries=$(apps_entries)
  [ "$(grep -c . <<<"$entries")" -eq 1 ] || fail "installed apps: expected one Pellokin entry, found: $entries"
  [ "$(apps_value "$entries" DisplayVersion)" = "$1" ] || fail "installed apps: version '$(apps_value "$entries" DisplayVersion)', expected $1"
}

# The installer's tables: for the machine, into Program Files, the logon start in
# HKLM (Root 2) under its condition, nothing in the user's registry (Root 1); and the
# icon of the entry and of the shortcut (Windows shows ARPPRODUCTICON in the
# installed-apps list; Wine does not copy it into the entry).
table() { (cd "$work" && msiinfo export "$msi" "$1" | tr -d '\r'); }  # exports binary columns into the folder
table Property | grep -q '^ALLUSERS	1$' || fail "the installer is not for the machine (no ALLUSERS=1)"
table Directory | grep -q '^INSTALLDIR	ProgramFiles64Folder	Pellokin$' || fail "the program's folder is not in ProgramFiles64Folder"
table Registry | grep -q '	2	Software\\Microsoft\\Windows\\CurrentVersion\\Run	Pellokin	"\[INSTALLDIR\]pellokin.exe"	Autostart$' ||
  fail "no Run value in HKLM for the Autostart component"
table Registry | awk -F '\t' 'NR > 3 && $2 == 1' | grep . && fail "the installer writes into the user's registry"
table Component | grep -q '^Autostart	.*	AUTOSTART="1"	' || fail "the logon start has no AUTOSTART condition"
table Component | awk -F '\t' 'NR > 3 && $1 != "Autostart" && $5 != ""' | grep . && fail "a component other than Autostart has a condition"
table Property | grep -q '^ARPPRODUCTICON	PellokinIcon.ico$' || fail "the installer names no product icon"
table Icon | grep -q '^PellokinIcon.ico	' || fail "the installer carries no icon"
table Shortcut | grep -q '^ProgramShortcut	ProgramMenuFolder	Pellokin	.*	PellokinIcon.ico	' || fail "the shortcut has no icon"
echo "ok: the installer's tables install for the machine, with the logon start in HKLM under AUTOSTART"

localAppData=$(expand '%LOCALAPPDATA%') || fail "Wine did not expand %LOCALAPPDATA%"
programFiles=$(expand '%ProgramW6432%') || fail "Wine did not expand %ProgramW6432%"
appData=$(expand '%APPDATA%') || fail "Wine did not expand %APPDATA%"
folder="$programFiles/Pellokin"
# The Shortcut table puts it into ProgramMenuFolder, which Windows makes the all-users
# Start menu when ALLUSERS=1 (checked above); Wine's installer makes it the user's
# Start menu whatever ALLUSERS says, and the test looks there.
shortcut="$appData/Microsoft/Windows/Start Menu/Programs/Pellokin.lnk"
cache="$localAppData/Tuvarin/WebView2Cache"
photos="$folder/alarm_photos"
userPhotos="$localAppData/Pellokin/alarm_photos"
# Its Windows path (winepath names only what exists).
winUserPhotos="$(windows_path "$localAppData")\\Pellokin\\alarm_photos"

# The driver runs the installed program with the stand-in runtime (registered only
# then), its page saving an alarm photo through the bridge into the folder named (a
# Windows path); its report in NAME.log.
run_installed_program() {
  wine_run "$driver" "$(windows_path "$folder/pellokin.exe")" "$2" >"$work/$1.log" 2>&1 </dev/null
}
# The same while the program's folder is read-only, as Program Files is for a standard
# user: the Wine session (whose server does the file work) starts anew inside that,
# and ends before the folder is writable again.
run_installed_program_read_only() {
  local program
  program=$(windows_path "$folder/pellokin.exe")  # (a Wine command: before the session ends)
  "$wineserver_bin" -k >/dev/null 2>&1; "$wineserver_bin" -w >/dev/null 2>&1
  "$here/../support/run-read-only.sh" "$folder" bash -c \
    '"$1" "$2" "$3" "$4" >"$5" 2>&1 </dev/null; status=$?; "$6" -k; "$6" -w; exit $status' read-only \
    "$wine_bin" "$driver" "$program" "$2" "$work/$1.log" "$wineserver_bin"
}

# 1. Install, silently, without a WebView2 runtime.
runtime_key='Software\Microsoft\EdgeUpdate\ClientState\{F3017226-FE2A-4295-8BDF-00C3A9A7E4C5}'
for key in "HKCU\\$runtime_key" "HKLM\\$runtime_key"; do
  wine_run reg query "$key" /v EBWebView /reg:32 >/dev/null 2>&1 && fail "a WebView2 runtime is registered at $key"
done
msiexec /i "$(windows_path "$msi")" /qn || fail "msiexec /i failed"
[ -f "$folder/pellokin.exe" ] || fail "no program at $folder/pellokin.exe"
[ -f "$shortcut" ] || fail "no Start-menu shortcut at $shortcut"
expect_entry "$version"
apps_entries | grep -q '^HKEY_LOCAL_MACHINE' || fail "the installed-apps entry is not the machine's: $(apps_entries)"
echo "ok: installed into $folder with its Start-menu shortcut and an installed-apps entry of the machine"
# The logon start names the installed program, quoted (its path has blanks).
expected_run="\"$(windows_path "$folder/pellokin.exe")\""
[ "$(autostart_value)" = "$expected_run" ] || fail "HKLM Run value '$(autostart_value)', expected $expected_run"
[ -z "$(user_autostart_value)" ] || fail "a Run value in HKCU: $(user_autostart_value)"
echo "ok: the program starts at every user's logon: $expected_run"

# 2. Where the program's folder is writable, the installed program saves an alarm photo
# beside itself through the bridge, and closes with status 0 on WM_CLOSE.
run_installed_program first-run "$(windows_path "$folder")\\alarm_photos" || fail "the installed program did not save the alarm photo (first-run.log)"
saved=("$photos"/A1_D7_*.png)
[ "${#saved[@]}" -eq 1 ] && [ -f "${saved[0]}" ] || fail "no alarm photo in $photos: ${saved[*]}"
photo="${saved[0]}"
cp "$photo" "$work/photo.saved"
[ -d "$cache" ] || fail "the program made no web view cache at $cache"
[ -e "$localAppData/Pellokin" ] && fail "the program made $localAppData/Pellokin while its own folder was writable"
echo "ok: the installed program saved $(basename "$photo") beside itself through the bridge and closed with status 0"

# 3. Where it is read-only (Program Files for a standard user), the photo goes into the
# user's own folder, which the program makes private to the user.
run_installed_program_read_only read-only-run "$winUserPhotos" ||
  fail "the installed program in a read-only folder did not save the alarm photo (read-only-run.log)"
saved=("$userPhotos"/A1_D7_*.png)
[ "${#saved[@]}" -eq 1 ] && [ -f "${saved[0]}" ] || fail "no alarm photo in $userPhotos: ${saved[*]}"
userPhoto="${saved[0]}"
cp "$userPhoto" "$work/user-photo.saved"
# Wine keeps a folder's access list as its Unix mode: the user's entry gives the
# owner's bits, the system's the group's, and nobody else may enter (mode 7x0).
mode=$(stat -c %a "$localAppData/Pellokin")
[[ "$mode" == 7?0 ]] || fail "$localAppData/Pellokin has mode $mode: others may enter it"
cmp -s "$photo" "$work/photo.saved" || fail "the photo beside the program changed"
echo "ok: with its folder read-only the program saved $(basename "$userPhoto") into $userPhotos (mode $mode)"

# 4. Uninstall: the program, its shortcut, entry and logon start go; the alarm photos
# (beside the program and the user's) and the cache stay.
msiexec /x "$(windows_path "$msi")" /qn || fail "msiexec /x failed"
[ -e "$folder/pellokin.exe" ] && fail "the program is still there after uninstalling"
[ -e "$shortcut" ] && fail "the shortcut is still there after uninstalling"
[ "$(ls -A "$folder")" = alarm_photos ] || fail "left in $folder after uninstalling: $(ls -A "$folder")"
[ -z "$(apps_entries)" ] || fail "the installed-apps entry is still there"
cmp -s "$photo" "$work/photo.saved" || fail "the alarm photo beside the program is gone or changed"
cmp -s "$userPhoto" "$work/user-photo.saved" || fail "the user's alarm photo is gone or changed"
[ -d "$cache" ] || fail "the web view cache is gone"
[ -z "$(autostart_value)" ] || fail "the Run value is still there after uninstalling"
echo "ok: uninstalling removed the program and its logon start, and kept the alarm photos and the web view cache"

# 5. The next version over this one: upgraded in place, one entry; the photos stay and
# the upgraded program runs.
msiexec /i "$(windows_path "$msi")" /qn || fail "reinstalling failed"
msiexec /i "$(windows_path "$nextMsi")" /qn || fail "installing the next version failed"
[ -f "$folder/pellokin.exe" ] || fail "no program after the upgrade"
[ -f "$shortcut" ] || fail "no Start-menu shortcut after the upgrade"
expect_entry "$nextVersion"
[ "$(autostart_value)" = "$expected_run" ] || fail "HKLM Run value after the upgrade '$(autostart_value)'"
cmp -s "$photo" "$work/photo.saved" || fail "the alarm photo is gone or changed after the upgrade"
cmp -s "$userPhoto" "$work/user-photo.saved" || fail "the user's alarm photo is gone or changed after the upgrade"
run_installed_program upgraded-run "$(windows_path "$folder")\\alarm_photos" || fail "the upgraded program did not save the alarm photo (upgraded-run.log)"
echo "ok: version $nextVersion installed over $version in place, and it runs"

# 6. Installed with AUTOSTART=0: everything but the logon start.
msiexec /x "$(windows_path "$nextMsi")" /qn || fail "uninstalling the next version failed"
[ -z "$(autostart_value)" ] || fail "the Run value is still there after uninstalling the next version"
msiexec /i "$(windows_path "$msi")" /qn AUTOSTART=0 || fail "msiexec /i AUTOSTART=0 failed"
[ -f "$folder/pellokin.exe" ] || fail "no program after installing with AUTOSTART=0"
[ -z "$(autostart_value)" ] || fail "AUTOSTART=0 wrote the Run value '$(autostart_value)'"
msiexec /x "$(windows_path "$msi")" /qn || fail "uninstalling after AUTOSTART=0 failed"
echo "ok: AUTOSTART=0 installs without the logon start"
