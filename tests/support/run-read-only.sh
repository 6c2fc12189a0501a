#!/usr/bin/env bash
# Runs a command while a folder is read-only for it, as an installed program's folder
# is. An ordinary user gets the folder's write bits taken away (and given back after);
# root writes through those, so root gets the folder bind-mounted read-only in a
# private mount namespace, or else runs the command without the capabilities that let
# it write through them. Status 77 (skip) when none of these can be arranged.
#   tests/support/run-read-only.sh FOLDER COMMAND [ARGUMENTS...]
set -u
if [ $# -lt 2 ] || [ ! -d "$1" ]; then
  echo "usage: $0 FOLDER COMMAND [ARGUMENTS...]" >&2
  exit 2
fi
folder=$(cd "$1" && pwd)
shift

# Takes the folder's write bits away for the command, then gives back exactly the modes
# that were there.
run_with_write_bits_taken() {
  local modes status
  modes=$(mktemp)
  find "$folder" -printf '%m %p\0' >"$modes"
  chmod -R a-w "$folder"
  "$@"
  status=$?
  while IFS=' ' read -r -d '' mode path; do chmod "$mode" "$path"; done <"$modes"
  rm -f "$modes"
  return "$status"
}

if [ "$(id -u)" -ne 0 ]; then
  run_with_write_bits_taken "$@"
  exit $?
fi

if command -v unshare >/dev/null && unshare -rm true 2>/dev/null; then
  exec unshare -rm sh -c 'folder="$1"; shift; mount --bind -o ro "$folder" "$folder" || exit 77; exec "$@"' \
    run-read-only "$folder" "$@"
fi
# No private mount namespace here: root without the capabilities that override file
# permissions obeys the write bits as any user does.
drop="-dac_override,-dac_read_search,-fowner,-linux_immutable"
if command -v setpriv >/dev/null && setpriv --bounding-set "$drop" --inh-caps=-all true 2>/dev/null; then
  run_with_write_bits_taken setpriv --bounding-set "$drop" --inh-caps=-all "$@"
  exit $?
fi
echo "$0: neither a private mount namespace nor setpriv here; cannot make $folder read-only for root" >&2
exit 77
