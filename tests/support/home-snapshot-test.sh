#!/usr/bin/env bash
# scripts/home-snapshot.sh sees every kind of change to a home folder down to depth 3:
# an entry added, a file rewritten, an entry deleted, a mode changed; and reports
# nothing when nothing changed.
#   home-snapshot-test.sh SNAPSHOT_SCRIPT
set -u
snapshot=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; exit 1; }
export HOME="$work/home"
unset XDG_DATA_HOME XDG_CONFIG_HOME XDG_CACHE_HOME XDG_STATE_HOME
mkdir -p "$HOME/.config/app" "$HOME/.cache/app" "$HOME/.local/share"
touch "$HOME/.profile" "$HOME/.config/app/settings" "$HOME/.cache/app/old" "$HOME/.config/app/mode"

"$snapshot" >"$work/before"
"$snapshot" >"$work/same"
"$snapshot" compare "$work/before" "$work/same" >"$work/nothing" || fail "a change where there was none: $(cat "$work/nothing")"

echo changed >>"$HOME/.config/app/settings"
rm "$HOME/.cache/app/old"
touch "$HOME/.local/share/new"
chmod 600 "$HOME/.config/app/mode"
"$snapshot" >"$work/after"
"$snapshot" compare "$work/before" "$work/after" >"$work/report" && fail "the changes went unreported"
for expected in "changed: $HOME/.config/app/settings" "deleted: $HOME/.cache/app/old" \
                "new: $HOME/.local/share/new" "changed: $HOME/.config/app/mode"; do
  grep -qxF "$expected" "$work/report" || fail "not reported: $expected (report: $(cat "$work/report"))"
done
echo "ok: new, changed and deleted entries are reported, and nothing else:"
sed 's/^/  /' "$work/report"
