#!/usr/bin/env bash
# What the tests could leave in the real home folder, for scripts/test.sh to compare
# before and after a run: every entry of the home folder to depth 3 with its change
# time, and the XDG folders named outside it likewise (GLib, GTK, WebKitGTK, Wine and
# the program write there). The project's own folder, where the builds go, is left out
# wherever it lies.
#   home-snapshot.sh                      prints the snapshot (one "time<TAB>path" a line)
#   home-snapshot.sh compare BEFORE AFTER prints what is new, changed or deleted; fails
#                                         when anything is
set -u
if [ "${1:-}" = compare ]; then
  [ $# -eq 3 ] || { echo "usage: $0 compare BEFORE AFTER" >&2; exit 2; }
  LC_ALL=C awk -F '\t' '
    NR == FNR { before[$2] = $1; next }
    !($2 in before) { print "new: " $2; found = 1; next }
    before[$2] != $1 { print "changed: " $2; found = 1 }
    { delete before[$2] }
    END { for (path in before) { print "deleted: " path; found = 1 } exit found }
  ' "$2" "$3" | LC_ALL=C sort
  exit "${PIPESTATUS[0]}"
fi
home=${HOME:?}
project=$(cd "$(dirname "$0")/.." && pwd)
{
find "$home" -mindepth 1 -maxdepth 3 -path "$project" -prune -o -printf '%C@\t%p\n' 2>/dev/null
for folder in "${XDG_DATA_HOME:-}" "${XDG_CONFIG_HOME:-}" "${XDG_CACHE_HOME:-}" "${XDG_STATE_HOME:-}"; do
  [ -n "$folder" ] && [ -d "$folder" ] || continue
  case "$folder/" in "$home"/*) continue ;; esac  # seen above
  find "$folder" -maxdepth 3 -path "$project" -prune -o -printf '%C@\t%p\n' 2>/dev/null
done
} | LC_ALL=C sort -t $'\t' -k 2 -u
