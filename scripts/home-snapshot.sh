#!/usr/bin/env bash
# Lists what the tests could leave in the real home folder, for scripts/test.sh to
# compare before and after a run: the entries of the home folder itself, and every
# file with its change time in the user's XDG folders and Wine's default prefix (the
# places where GLib, GTK, WebKitGTK, Wine and the program write).
set -u
home=${HOME:?}
{
find "$home" -mindepth 1 -maxdepth 1 -printf '%p\n' 2>/dev/null
for folder in "$home/.local" "$home/.config" "$home/.cache" "$home/.wine" \
              "${XDG_DATA_HOME:-}" "${XDG_CONFIG_HOME:-}" "${XDG_CACHE_HOME:-}" "${XDG_STATE_HOME:-}"; do
  [ -n "$folder" ] && [ -d "$folder" ] || continue
  find "$folder" -maxdepth 6 -printf '%p %C@\n' 2>/dev/null
done
} | LC_ALL=C sort -u
