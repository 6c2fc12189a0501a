#!/usr/bin/env bash
# Without a display the program ends at once with status 1 and a message saying why.
set -u
output=$(env -u DISPLAY -u WAYLAND_DISPLAY timeout 10 "$1" 2>&1)
status=$?
if [ "$status" -ne 1 ]; then
  echo "expected a quick failure with status 1, got status $status: $output"; exit 1
fi
case "$output" in
  *"cannot open a display"*) echo "ok: status $status: $output" ;;
  *) echo "unexpected message: $output"; exit 1 ;;
esac
