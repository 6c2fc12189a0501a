#!/usr/bin/env bash
# Without a display the program ends at once, non-zero, with a message saying why.
set -u
output=$(env -u DISPLAY -u WAYLAND_DISPLAY timeout 10 "$1" 2>&1)
status=$?
if [ "$status" -eq 0 ] || [ "$status" -eq 124 ]; then
  echo "expected a quick failure, got status $status"; exit 1
fi
case "$output" in
  *"cannot open a display"*) echo "ok: status $status: $output" ;;
  *) echo "unexpected message: $output"; exit 1 ;;
esac
