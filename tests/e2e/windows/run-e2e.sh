#!/usr/bin/env bash
# Runs the Windows end-to-end driver under Wine on a private desktop (window manager
# and notification area), in a locale compiled into the build first (Wine maps LANG to
# a Windows language and ANSI code page only when the locale exists).
#   run-e2e.sh LOCALE-FOLDER LOCALE DRIVER.exe [gtest arguments...]
set -euo pipefail
root="$(cd "$(dirname "$0")/../../.." && pwd)"
export LOCPATH="$1"
"$root/scripts/make-test-locales.sh" "$LOCPATH"
export LANG="$2" LC_ALL="$2"
shift 2
exec "$root/scripts/with-desktop.sh" "$root/tests/platform/windows/ui/run-in-wine.sh" "$@"
