# Sourced by the window tests: a private Wine prefix with a wineserver of its own.
#   wine_session_start   makes the prefix (a copy of the shared one) and exports WINEPREFIX
#   wine_run PROGRAM...  runs a Windows program (output to files: Wine processes keep
#                        inherited pipes open)
#   wine_session_set_dpi DPI   the prefix's display scaling (96 is 100 %), for the
#                        programs started afterwards
#   wine_session_stop    ends the wineserver and removes the prefix
# The shared prefix is $WINEPREFIX (scripts/test.sh: build/wine-prefix), made here once
# when missing. The copy hard-links the big, read-only files and copies what Wine writes.

wine_bin=/usr/lib/wine/wine64
wineserver_bin=/usr/lib/wine/wineserver64
export WINEDEBUG="${WINEDEBUG:--all}" WINEDLLOVERRIDES="${WINEDLLOVERRIDES:-mscoree,mshtml=;winemenubuilder.exe=d}"

wine_session_start() {
  local shared="${WINEPREFIX:-$HOME/.wine}"
  mkdir -p "$(dirname "$shared")"
  (
    flock 9
    if [ ! -f "$shared/system.reg" ]; then
      WINEPREFIX="$shared" "$wine_bin" wineboot -i >/dev/null 2>&1 || true
      WINEPREFIX="$shared" "$wineserver_bin" -w
    fi
  ) 9>"$shared.lock"
  [ -f "$shared/system.reg" ] || { echo "wine-session: no Wine prefix at $shared" >&2; return 1; }
  WINE_SESSION_PREFIX=$(mktemp -d "$shared.test.XXXXXX")
  cp -al "$shared/." "$WINE_SESSION_PREFIX/"
  # Files that Wine rewrites in place are copied, not shared.
  find "$WINE_SESSION_PREFIX" -maxdepth 1 -type f -exec sh -c 'for f; do cp --remove-destination "$f" "$f.copy" && mv "$f.copy" "$f"; done' sh {} +
  find "$WINE_SESSION_PREFIX/drive_c" -type f \( -name '*.ini' -o -name '*.log' \) \
    -exec sh -c 'for f; do cp "$f" "$f.copy" && mv "$f.copy" "$f"; done' sh {} +
  # The profile's folders (Desktop, Documents, Pictures...) are links into the home
  # folder of whoever made the shared prefix; in the copy they become folders of its
  # own, so that nothing a program saves or an installer puts there reaches a home.
  find "$WINE_SESSION_PREFIX/drive_c/users" -mindepth 2 -maxdepth 2 -type l \
    -exec sh -c 'for link; do rm "$link" && mkdir "$link"; done' sh {} +
  export WINEPREFIX="$WINE_SESSION_PREFIX"
}

wine_run() { "$wine_bin" "$@"; }

wine_session_set_dpi() {
  wine_run reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$1" /f >/dev/null 2>&1 </dev/null ||
    return 1
  # Wine's desktop process reads the value when it starts: the session starts anew.
  "$wineserver_bin" -w
}

wine_session_stop() {
  [ -n "${WINE_SESSION_PREFIX:-}" ] || return 0
  "$wineserver_bin" -k >/dev/null 2>&1 || true
  "$wineserver_bin" -w >/dev/null 2>&1 || true
  rm -rf "$WINE_SESSION_PREFIX"
  WINE_SESSION_PREFIX=""
}
