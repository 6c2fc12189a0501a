#!/usr/bin/env bash
# Runs a command while a folder is read-only for it, as an installed program's folder
# is. An ordinary user gets the folder's write bits taken away (and given back after);
# root writes through those, so root gets the folder bind-mounted read-only in a
# private mount namespace. Status 77 (skip) when neither can be arranged.
#   tests/support/run-read-only.sh FOLDER COMMAND [ARGUMENTS...]
set -u
if [ $# -lt 2 ] || [ ! -d "$1" ]; then
  echo "usage: $0 FOLDER COMMAND [ARGUMENTS...]" >&2
  exit 2
fi
folder=$(cd "$1" && pwd)
shift

if [ "$(id -u)" -ne 0 ]; then
  modes=$(mktemp)
  trap 'rm -f "$modes"' EXIT
  # Remember each entry's mode so that exactly those come back.
  find "$folder" -printf '%m %p\0' >"$modes"
  chmod -R a-w "$folder"
  "$@"
  status=$?
  while IFS=' ' read -r -d '' mode path; do chmod "$mode" "$path"; done <"$modes"
  exit "$status"
fi

command -v unshare >/dev/null || { echo "$0: unshare is missing; cannot make $folder read-only for root" >&2; exit 77; }
if ! unshare -rm true 2>/dev/null; then
  echo "$0: no private mount namespace here; cannot make $folder read-only for root" >&2
  exit 77
fi
exec unshare -rm sh -c 'folder="$1"; shift; mount --bind -o ro "$folder" "$folder" || exit 77; exec "$@"' \
  run-read-only "$folder" "$@"
