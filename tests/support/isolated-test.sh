#!/usr/bin/env bash
# Runs one test with a home of its own: a temporary HOME and XDG folders, a dead
# session bus (tests that need one start a private bus), no display, Wine without its menu builder
# and in the project's prefix rather than ~/.wine. ctest starts every test through this
# script (cmake/PellokinTestIsolation.cmake), so nothing a test or the program under
# test writes can reach the real home folder, and tests that run side by side never
# share a cache or a settings file. The test's exit status is the script's.
#   isolated-test.sh WINE_PREFIX COMMAND [arguments...]
set -u

if [ $# -lt 2 ]; then
  echo "usage: $0 WINE_PREFIX COMMAND [arguments...]" >&2
  exit 2
fi
defaultPrefix=$1
shift

work=$(mktemp -d "${TMPDIR:-/tmp}/pellokin-test.XXXXXX") || exit 2
cleanup() {
  # A test may leave read-only folders behind (the read-only install tests).
  chmod -R u+rwX "$work" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

export HOME="$work/home"
export XDG_CONFIG_HOME="$HOME/.config" XDG_DATA_HOME="$HOME/.local/share" XDG_CACHE_HOME="$HOME/.cache"
export XDG_STATE_HOME="$HOME/.local/state" XDG_RUNTIME_DIR="$work/runtime"
mkdir -p "$XDG_CONFIG_HOME" "$XDG_DATA_HOME" "$XDG_CACHE_HOME" "$XDG_STATE_HOME"
mkdir -m 700 "$XDG_RUNTIME_DIR"
# A bus address that nothing listens on: a test never reaches the desktop's session.
export DBUS_SESSION_BUS_ADDRESS="unix:path=$work/no-session-bus"
unset DBUS_SESSION_BUS_PID DBUS_STARTER_ADDRESS DBUS_STARTER_BUS_TYPE
# Settings stay in memory instead of reaching for dconf through the bus.
export GSETTINGS_BACKEND=memory
# No display of the developer's desktop: a test that needs one starts its own
# (scripts/with-desktop.sh), and nothing else may open a window in the real session.
unset DISPLAY WAYLAND_DISPLAY

# Wine: never write Start-menu entries and icons into the home folder, and use the
# project's prefix when the caller names none.
case "${WINEDLLOVERRIDES:-}" in
  *winemenubuilder*) ;;
  "") export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d" ;;
  *) export WINEDLLOVERRIDES="$WINEDLLOVERRIDES;winemenubuilder.exe=d" ;;
esac
export WINEPREFIX="${WINEPREFIX:-$defaultPrefix}"

"$@"
