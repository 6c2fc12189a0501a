#!/usr/bin/env bash
# pellokin.exe under Wine on a private X display (window manager and tray included),
# with the stand-in WebView2 runtime registered in a private Wine prefix playing a
# short page: waits, saves a PNG of the whole screen and ends the program.
#   scripts/screenshot-windows.sh [seconds=8] [out.png=screenshot-windows.png]
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
root="$(dirname "$here")"
build="$root/build/windows"
[ -f "$build/app/pellokin.exe" ] || { echo "$0: build/windows is not built (cmake --build --preset windows)" >&2; exit 2; }

export PELLOKIN_SHOT_DELAY="${1:-8}" PELLOKIN_SHOT_OUT="$(realpath -m "${2:-screenshot-windows.png}")"
export PELLOKIN_SHOT_ROOT="$root" PELLOKIN_SHOT_BUILD="$build" WINEPREFIX="${WINEPREFIX:-$build/../wine-prefix}"
exec "$here/with-desktop.sh" bash -c '
  . "$PELLOKIN_SHOT_ROOT/tests/platform/windows/ui/wine-session.sh"
  wine_session_start || exit 2
  trap wine_session_stop EXIT
  work=$(mktemp -d)
  cp "$PELLOKIN_SHOT_BUILD/app/pellokin.exe" "$work/"
  runtime=$(wine_run winepath -w "$PELLOKIN_SHOT_BUILD/tests/standin-runtime/120.0.2210.91" 2>/dev/null | tr -d "\r")
  wine_run reg add "HKLM\\SOFTWARE\\Microsoft\\EdgeUpdate\\ClientState\\{F3017226-FE2A-4295-8BDF-00C3A9A7E4C5}" \
    /v EBWebView /t REG_SZ /d "$runtime" /reg:32 /f >/dev/null 2>&1
  export PELLOKIN_STANDIN_SCRIPT=$(wine_run winepath -w "$PELLOKIN_SHOT_ROOT/tests/e2e/windows/screenshot.page" 2>/dev/null | tr -d "\r")
  wine_run "$work/pellokin.exe" >"$work/output.log" 2>&1 &
  pid=$!
  sleep "$PELLOKIN_SHOT_DELAY"
  import -window root "$PELLOKIN_SHOT_OUT"
  echo "screenshot: $PELLOKIN_SHOT_OUT" >&2
  # WM_CLOSE, as the title bar'"'"'s close button sends it.
  wine_run "$PELLOKIN_SHOT_BUILD/tests/pellokin_post_message.exe" 0x0010 0 >/dev/null 2>&1 || kill "$pid" 2>/dev/null
  wait "$pid" 2>/dev/null || true
  rm -rf "$work"
'
