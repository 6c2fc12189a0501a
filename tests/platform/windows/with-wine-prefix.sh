#!/usr/bin/env bash
# Runs a Windows program under Wine with a prefix and a wineserver of its own: a copy of
# the project's prefix (WINEPREFIX, made by scripts/test.sh), removed afterwards. Wine
# keeps inherited pipes open, so the program's output goes to a file, shown at the end.
#   with-wine-prefix.sh WINE PROGRAM [ARGUMENTS...]
set -euo pipefail
if [ $# -lt 2 ]; then
  echo "usage: $0 wine program [arguments...]" >&2
  exit 2
fi
wine=$1
shift

template="${WINEPREFIX:-}"
# Beside the template, so that its files can be linked.
work=$(mktemp -d "${template:-/tmp}.XXXXXX" 2>/dev/null || mktemp -d)
export WINEPREFIX="$work/prefix"
cleanup() {
  WINEPREFIX="$WINEPREFIX" "$(dirname "$wine")/wineserver" -k >/dev/null 2>&1 || true
  rm -rf "$work"
}
trap cleanup EXIT

if [ -n "$template" ] && [ -f "$template/system.reg" ]; then
  # The system's files are shared as hard links (Wine only reads them); the registry
  # and the settings files, which Wine rewrites, are copies of their own.
  cp -al "$template" "$WINEPREFIX" 2>/dev/null || cp -a "$template" "$WINEPREFIX"
  find "$WINEPREFIX" -maxdepth 1 -name '*.reg' -o -path "$WINEPREFIX/drive_c/windows/*.ini" | while read -r file; do
    cp --remove-destination "$template/${file#"$WINEPREFIX"/}" "$file"
  done
else
  "$wine" wineboot -i >"$work/wineboot.log" 2>&1 || true
fi

set +e
"$wine" "$@" >"$work/output.log" 2>&1
status=$?
set -e
cat "$work/output.log"
exit "$status"
